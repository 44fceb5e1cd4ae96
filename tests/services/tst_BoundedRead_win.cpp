// SPDX-License-Identifier: GPL-3.0-or-later
// ReadBoundedFile on Windows: a regular file within its bound is read, even
// while another program holds it open for writing; nothing else is.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/platform/WholeFiles.h"

#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Runs ReadBoundedFile on a plain file, a file held open by a writer, a folder and a missing name.
// eachKindOfFile_data gives the place, the bytes, the limit and the expected errno, and
// eachKindOfFile builds that place in a fresh temporary folder for its row before it reads. The
// rows share nothing, so they can be added or reordered freely.
class BoundedReadTest : public QObject
{
    Q_OBJECT
private slots:
    void eachKindOfFile_data()
    {
        QTest::addColumn<QString>("place"); // "file", "held" (open for writing), "folder", "none"
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("error");
        const QByteArray ten = "0123456789";
        QTest::newRow("a regular file") << u"file"_s << ten << qint64(100) << 0;
        QTest::newRow("an empty file") << u"file"_s << QByteArray() << qint64(0) << 0;
        QTest::newRow("exactly the limit") << u"file"_s << ten << qint64(10) << 0;
        // Together with the row above this pins the bound as inclusive: ten bytes pass a limit of
        // 10 and fail a limit of 9.
        QTest::newRow("one byte over the limit") << u"file"_s << ten << qint64(9) << EFBIG;
        QTest::newRow("held open for writing by another") << u"held"_s << ten << qint64(100) << 0;
        QTest::newRow("a folder") << u"folder"_s << QByteArray() << qint64(100) << EISDIR;
        QTest::newRow("nothing there") << u"none"_s << QByteArray() << qint64(100) << ENOENT;
    }

    void eachKindOfFile()
    {
        QFETCH(QString, place);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(int, error);
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"read"_s);
        // Stays closed except in the "held" row, where it must outlive the read so that the append
        // handle is still open during it.
        QFile writer(path);
        if (place == u"folder"_s)
            QVERIFY(QDir().mkpath(path));
        else if (place != u"none"_s)
            WriteBytes(path, bytes);
        if (place == u"held"_s)
            QVERIFY(writer.open(QIODevice::Append));
        const Result<QByteArray> read = ReadBoundedFile(path, limit, Links::Refuse);
        QCOMPARE(read.error, error);
        // A failed read must hand back no bytes, not the part it had got.
        QCOMPARE(read.value, error == 0 ? bytes : QByteArray());
    }
};

TALLYFOLD_TEST(BoundedReadTest)
#include "tst_BoundedRead_win.moc"
