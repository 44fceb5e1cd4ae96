// SPDX-License-Identifier: GPL-3.0-or-later
// HeldFolder: a folder reached through what was opened, not its name again.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/paths/PathForm.h"
#include "services/platform/HeldFolder.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

class HeldFolderTest : public QObject
{
    Q_OBJECT
private slots:
    void whatIsHeld_data()
    {
        QTest::addColumn<QString>("entry"); // inside the scratch folder
        QTest::addColumn<bool>("noLink");
        QTest::addColumn<int>("error");
        QTest::newRow("a folder") << u"real"_s << true << 0;
        QTest::newRow("a link the user chose") << u"link"_s << false << 0;
        QTest::newRow("a link inside the book") << u"link"_s << true << ELOOP;
        QTest::newRow("a file") << u"file"_s << false << ENOTDIR;
        QTest::newRow("nothing") << u"gone"_s << false << ENOENT;
    }

    void whatIsHeld()
    {
        QFETCH(QString, entry);
        QFETCH(bool, noLink);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        QVERIFY(QDir(root).mkdir(u"real"_s));
        QVERIFY(QFile::link(root + u"real"_s, root + u"link"_s));
        WriteBytes(root + u"file"_s, "x");
        const Result<HeldFolder> held =
            HeldFolder::Open(root + entry, noLink ? LastName::NoLink : LastName::Follow);
        QCOMPARE(held.error, error);
    }

    // Renamed away, another folder at its name, or its name made a link to
    // elsewhere: what is written through the held folder lands in it.
    void aRenamedFolderIsStillReached()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        QVERIFY(QDir(root).mkdir(u"Book7"_s));
        QVERIFY(QDir(root).mkdir(u"victim"_s));
        Result<HeldFolder> held = HeldFolder::Open(root + u"Book7"_s);
        QVERIFY(held.ok());
        QVERIFY(QDir(root).rename(u"Book7"_s, u"away"_s));
        QVERIFY(QFile::link(root + u"victim"_s, root + u"Book7"_s));
        QVERIFY(WriteFileReplacing(held.value.Path(u"0001.gkf"_s), "chapter").ok());
        QCOMPARE(ReadBytes(root + u"away/0001.gkf"_s), QByteArray("chapter"));
        QCOMPARE(Entries(root + u"victim"_s), QStringList());
        QCOMPARE(held.value.shown(), root + u"Book7"_s);
        QVERIFY(held.value.Check().ok());
    }

    // Where /proc cannot reach the folder held, the name is checked before
    // each use instead: another folder at it is refused.
    void withoutProcTheNameIsCheckedInstead()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        QVERIFY(QDir(root).mkdir(u"Book7"_s));
        posix::SetFaultHook(
            [](posix::Call call) { return call == posix::Call::Stat ? ENOENT : 0; });
        Result<HeldFolder> held = HeldFolder::Open(root + u"Book7"_s);
        posix::SetFaultHook({});
        QVERIFY(held.ok());
        QCOMPARE(held.value.Path(u"0001.gkf"_s), root + u"Book7/0001.gkf"_s);
        QVERIFY(held.value.Check().ok());
        QVERIFY(QDir(root).rename(u"Book7"_s, u"away"_s));
        QVERIFY(QDir(root).mkdir(u"Book7"_s));
        QCOMPARE(held.value.Check().error, ENODEV);
    }
};

TALLYFOLD_TEST(HeldFolderTest)
#include "tst_HeldFolder_posix.moc"
