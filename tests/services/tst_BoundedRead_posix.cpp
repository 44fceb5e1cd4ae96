// SPDX-License-Identifier: GPL-3.0-or-later
// ReadBoundedFile: a file that is outside input is read only when it is a
// regular file within its bound, and never waited on.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/WholeFiles.h"

#include <QTemporaryDir>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// What stands at the name read.
enum class Place
{
    File,        // a regular file holding the row's bytes
    LinkToFile,  // a link to such a file
    Fifo,        // nobody at its other end
    LinkToZero,  // a link to /dev/zero, endless
    Folder,      // a folder
    Missing,     // nothing
    GrowingFile, // procfs: a regular file that says it is empty, yet holds more
};

// Makes place at path; the path to read (procfs's own for GrowingFile).
QString Make(Place place, const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const QString target = path + u".target"_s;
    switch (place) {
    case Place::File:
        WriteBytes(path, bytes);
        break;
    case Place::LinkToFile:
        WriteBytes(target, bytes);
        QFile::link(target, path);
        break;
    case Place::Fifo:
        ::mkfifo(native.constData(), 0600);
        break;
    case Place::LinkToZero:
        QFile::link(u"/dev/zero"_s, path);
        break;
    case Place::Folder:
        QDir().mkpath(path);
        break;
    case Place::Missing:
        break;
    case Place::GrowingFile:
        return u"/proc/self/maps"_s;
    }
    return path;
}

} // namespace

class BoundedReadTest : public QObject
{
    Q_OBJECT
private slots:
    void eachKindOfFile_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("refuseLinks");
        QTest::addColumn<int>("error");
        const QByteArray ten = "0123456789";
        const auto row = [](const char* name, Place place, const QByteArray& bytes, qint64 limit,
                            bool refuse, int error) {
            QTest::newRow(name) << int(place) << bytes << limit << refuse << error;
        };
        row("a regular file", Place::File, ten, 100, false, 0);
        row("a regular file, links refused", Place::File, ten, 100, true, 0);
        row("an empty file", Place::File, QByteArray(), 0, false, 0);
        row("exactly the limit", Place::File, ten, 10, false, 0);
        row("one byte over the limit", Place::File, ten, 9, false, EFBIG);
        row("a link followed", Place::LinkToFile, ten, 100, false, 0);
        row("a link refused", Place::LinkToFile, ten, 100, true, ELOOP);
        row("a FIFO", Place::Fifo, QByteArray(), 100, false, EINVAL);
        row("a link to /dev/zero followed", Place::LinkToZero, QByteArray(), 100, false, EINVAL);
        row("a link to /dev/zero refused", Place::LinkToZero, QByteArray(), 100, true, ELOOP);
        row("a folder", Place::Folder, QByteArray(), 100, false, EISDIR);
        row("nothing there", Place::Missing, QByteArray(), 100, false, ENOENT);
        row("a file that grows past the limit while read", Place::GrowingFile, QByteArray(), 16,
            false, EFBIG);
    }

    void eachKindOfFile()
    {
        QFETCH(int, place);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(bool, refuseLinks);
        QFETCH(int, error);
        const QTemporaryDir dir;
        const QString path = Make(Place(place), dir.filePath(u"read"_s), bytes);
        const Result<QByteArray> read =
            ReadBoundedFile(path, limit, refuseLinks ? Links::Refuse : Links::Follow);
        QCOMPARE(read.error, error);
        QCOMPARE(read.value, error == 0 ? bytes : QByteArray());
    }

    // A file that says it is empty is read to its end all the same.
    void aFileThatSaysItIsEmptyIsReadWhole()
    {
        const Result<QByteArray> read =
            ReadBoundedFile(u"/proc/self/maps"_s, qint64(1) << 20, Links::Refuse);
        QCOMPARE(read.error, 0);
        QVERIFY(read.value.endsWith('\n'));
        QVERIFY(read.value.contains("[stack]"));
    }

    // Over the limit by its size, a file is not read at all: a read that
    // would fail is never made.
    void aFileOverTheLimitIsNotRead()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"big"_s);
        WriteBytes(path, QByteArray(4096, 'x'));
        posix::SetFaultHook([](posix::Call call) { return call == posix::Call::Read ? EIO : 0; });
        const Result<QByteArray> read = ReadBoundedFile(path, 4095, Links::Follow);
        posix::SetFaultHook({});
        QCOMPARE(read.error, EFBIG);
    }
};

TALLYFOLD_TEST(BoundedReadTest)
#include "tst_BoundedRead_posix.moc"
