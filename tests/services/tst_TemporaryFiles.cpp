// SPDX-License-Identifier: GPL-3.0-or-later
// The clean-up of one file's stale temporaries in a folder that other runs
// share (the result folder, with every book's playlist).
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/paths/PathForm.h"
#include "services/platform/TemporaryFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// The id of a process of ours that has ended: a writer killed long ago.
qint64 EndedProcess()
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {u"--classes"_s});
    const qint64 pid = process.processId();
    process.waitForFinished(60000);
    return pid;
}

} // namespace

class TemporaryFilesTest : public QObject
{
    Q_OBJECT

    qint64 ended_ = 0;

private slots:
    void initTestCase()
    {
        ended_ = EndedProcess();
        QVERIFY(ended_ > 0);
    }

    void onlyTheTargetsTemporariesOfAnEndedWriterGo_data()
    {
        // A temporary's name: for which file, by whom ("ended" or "running"),
        // and what stands after it.
        QTest::addColumn<QString>("forName");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the playlist's, its writer killed")
            << u"BOOK_007.m3u"_s << u"ended"_s << QString() << true;
        QTest::newRow("another book's playlist's")
            << u"BOOK_008.m3u"_s << u"ended"_s << QString() << false;
        QTest::newRow("the playlist's, still being written")
            << u"BOOK_007.m3u"_s << u"running"_s << QString() << false;
        QTest::newRow("the playlist's in another letter case")
            << u"book_007.m3u"_s << u"ended"_s << QString() << false;
        QTest::newRow("a name that only begins like ours")
            << u"BOOK_007.m3u"_s << u"ended"_s << u".m3u"_s << false;
        QTest::newRow("a name without the file it was for")
            << QString() << u"ended"_s << QString() << false;
    }

    void onlyTheTargetsTemporariesOfAnEndedWriterGo()
    {
        QFETCH(QString, forName);
        QFETCH(QString, writer);
        QFETCH(QString, suffix);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString result = ProgramPath(dir.path());
        const qint64 pid = writer == u"ended"_s ? ended_ : QCoreApplication::applicationPid();
        // A name from before temporaries said what they were for.
        const QString name =
            forName.isEmpty() ? QLatin1StringView(kTemporaryPrefix) + QString::number(pid) + u"-1"_s
                              : TemporaryNameFor(forName, pid, 1) + suffix;
        WriteBytes(JoinPath(result, name), "#EXTM3U\r\nBook7\\00");
        WriteBytes(JoinPath(result, u"BOOK_007.m3u"_s), "#EXTM3U\r\nBook7\\0001.gkf");
        RemoveStaleTemporariesOf(JoinPath(result, u"BOOK_007.m3u"_s));
        QStringList left{u"BOOK_007.m3u"_s};
        if (!removed)
            left.prepend(name);
        QCOMPARE(Entries(result), left);
    }
};

TALLYFOLD_TEST(TemporaryFilesTest)
#include "tst_TemporaryFiles.moc"
