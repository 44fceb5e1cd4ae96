// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 file services: copy, move, room, folders; on drive letters that
// scripts/test-windows.sh maps to tmpfs mounts for the full disk and the move
// between two volumes.
#include "FileFixtures.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "services/paths/PathForm.h"
#include "services/platform/FileCopy.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/FileMove.h"
#include "services/platform/Folders.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <windows.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Runs the file services against real files on Windows: copying, moving, writing whole files,
// asking for free room and handling folders. Failures are compared as errno values such as ENOENT
// or EEXIST, and many tests then compare the folder's listing, which shows leftovers as well as
// missing files. The init slot gives the running test function a folder of its own under one
// temporary directory, so these listings depend on nothing else. Tests that need a second or a
// nearly full volume mount a ScratchMount of a given size and work between it and that folder.
QDateTime ModifiedAt(const QString& path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

class WindowsFileOpsTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString root_;

private slots:
    // Qt Test calls this before every test function. The folder is named after the running
    // function, so a listing of root_ holds nothing that another function wrote.
    void init()
    {
        root_ =
            JoinPath(ProgramPath(dir_.path()), QString::fromLatin1(QTest::currentTestFunction()));
        // mkpath also succeeds on a folder that exists, so without this removal old files could
        // stay and upset the listings.
        RemoveTree(root_);
        QVERIFY(QDir().mkpath(root_));
    }

    void copyReplacesTheTargetAndKeepsTheTime()
    {
        const QString source = JoinPath(root_, u"Глава 1.mp3"_s);
        const QString target = JoinPath(root_, u"0001.gkf"_s);
        WriteBytes(source, Pattern(1, 300000));
        WriteBytes(target, "an older book");
        // Three days back is far enough that a copy stamped with the current time cannot pass by
        // chance.
        const QDateTime past = QDateTime::currentDateTime().addDays(-3);
        QFile file(source);
        // The file must be open to have its time set, and ReadWrite keeps the contents where
        // WriteOnly alone would empty them.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
        file.close();

        QCOMPARE(CopyFileReplacing(source, target).error, 0);
        QCOMPARE(ReadBytes(target), Pattern(1, 300000));
        QCOMPARE(ModifiedAt(target).toSecsSinceEpoch(), past.toSecsSinceEpoch());
        // Two names and no third: the copy left no temporary file beside its target.
        QCOMPARE(Entries(root_), (QStringList{u"0001.gkf"_s, u"Глава 1.mp3"_s}));
    }

    void copyFailuresSayWhy()
    {
        const QString target = JoinPath(root_, u"0001.gkf"_s);
        QCOMPARE(CopyFileReplacing(JoinPath(root_, u"missing.mp3"_s), target).error, ENOENT);
        // A folder given as the source is told apart from a missing one: EISDIR, not ENOENT.
        QCOMPARE(CopyFileReplacing(root_, target).error, EISDIR);
        WriteBytes(JoinPath(root_, u"a.mp3"_s), "data");
        // A missing target folder gives the same ENOENT as a missing source; the copy does not
        // create the folder.
        QCOMPARE(CopyFileReplacing(JoinPath(root_, u"a.mp3"_s),
                                   JoinPath(root_, u"no folder\\0001.gkf"_s))
                     .error,
                 ENOENT);
        // None of the three failed copies left a target or a temporary file behind.
        QCOMPARE(Entries(root_), QStringList{u"a.mp3"_s});
    }

    void moveWithinAVolumeNeverReplaces()
    {
        const QString source = JoinPath(root_, u"a.mp3"_s);
        const QString taken = JoinPath(root_, u"0001.gkf"_s);
        WriteBytes(source, "chapter");
        WriteBytes(taken, "kept");
        // A taken name must fail with both files untouched, which the next two comparisons check.
        QCOMPARE(MoveFileNoReplace(source, taken).error, EEXIST);
        QCOMPARE(ReadBytes(source), QByteArray("chapter"));
        QCOMPARE(ReadBytes(taken), QByteArray("kept"));

        QCOMPARE(MoveFileNoReplace(source, JoinPath(root_, u"0002.gkf"_s)).error, 0);
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(ReadBytes(JoinPath(root_, u"0002.gkf"_s)), QByteArray("chapter"));
    }

    void moveBetweenDrivesCopiesThenRemovesTheSource()
    {
        ScratchMount drive("8m");
        TALLYFOLD_REQUIRE_MOUNT(drive);
        const QString other = drive.path();
        // The rest of the test depends on this: on a single volume a plain rename would do, and
        // the copying path would never run.
        QVERIFY(!OnSameFilesystem(root_, other));
        // U+1D11E takes two UTF-16 units, so the name also shows that surrogate pairs survive the
        // calls.
        const QString source = JoinPath(root_, u"Глава \U0001D11E.mp3"_s);
        WriteBytes(source, Pattern(2, 200000));
        // Read before the move, because afterwards there is no source left to ask.
        const QDateTime modified = ModifiedAt(source);
        const QString target = JoinPath(other, u"0001.gkf"_s);
        QCOMPARE(MoveFileNoReplace(source, target).error, 0);
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(ReadBytes(target), Pattern(2, 200000));
        QCOMPARE(ModifiedAt(target), modified);
        QCOMPARE(Entries(other), QStringList{u"0001.gkf"_s});

        // An existing target stops the move; the source stays whole.
        WriteBytes(source, "again");
        QCOMPARE(MoveFileNoReplace(source, target).error, EEXIST);
        QCOMPARE(ReadBytes(source), QByteArray("again"));
        QCOMPARE(ReadBytes(target), Pattern(2, 200000));
        QCOMPARE(Entries(other), QStringList{u"0001.gkf"_s});
    }

    void readOnlySourceMovesBetweenDrives()
    {
        ScratchMount drive("8m");
        TALLYFOLD_REQUIRE_MOUNT(drive);
        const QString other = drive.path();
        const QString source = JoinPath(root_, u"a.mp3"_s);
        WriteBytes(source, "chapter");
        // Windows refuses to delete a file with this attribute, so the move has to deal with it
        // before the source can go. The cast holds because wchar_t is 16 bits wide on Windows,
        // like the units utf16() returns.
        QVERIFY(::SetFileAttributesW(reinterpret_cast<const wchar_t*>(source.utf16()),
                                     FILE_ATTRIBUTE_READONLY));
        QCOMPARE(MoveFileNoReplace(source, JoinPath(other, u"0001.gkf"_s)).error, 0);
        QVERIFY(!QFileInfo::exists(source));
    }

    void fullDriveLeavesNoPartialFile()
    {
        ScratchMount drive("4k");
        TALLYFOLD_REQUIRE_MOUNT(drive);
        const QString small = drive.path();
        // This test never creates Book7, so the free room is asked for a path that does not exist
        // yet.
        const Result<std::uint64_t> room = FreeDiskBytes(JoinPath(small, u"Book7"_s));
        QVERIFY(room.ok());
        QVERIFY2(room.value <= 4096, qPrintable(QString::number(room.value)));

        const QString source = JoinPath(root_, u"big.mp3"_s);
        // 3 << 20 is 3145728 bytes, far more than the 4096 the drive can have free, so the writing
        // must run out of room.
        WriteBytes(source, Pattern(3, 3 << 20));
        QCOMPARE(CopyFileReplacing(source, JoinPath(small, u"0001.gkf"_s)).error, ENOSPC);
        QCOMPARE(MoveFileNoReplace(source, JoinPath(small, u"0001.gkf"_s)).error, ENOSPC);
        // Neither the copy nor the move may leave a partial target or a temporary file on the full
        // drive.
        QCOMPARE(Entries(small), QStringList());
        // The failed move must not have removed or shortened its source.
        QCOMPARE(ReadBytes(source), Pattern(3, 3 << 20));
    }

    void writeFileReplacingNeverLeavesHalfAFile()
    {
        const QString playlist = JoinPath(root_, u"BOOK_007.m3u"_s);
        WriteBytes(playlist, "old");
        QCOMPARE(WriteFileReplacing(playlist, "#EXTM3U\r\n").error, 0);
        QCOMPARE(ReadBytes(playlist), QByteArray("#EXTM3U\r\n"));
        // A folder now holds the name the next write wants; it must be refused and not replaced.
        QVERIFY(QDir(root_).mkdir(u"taken.m3u"_s));
        QCOMPARE(WriteFileReplacing(JoinPath(root_, u"taken.m3u"_s), "x").error, EISDIR);
        QCOMPARE(Entries(root_), (QStringList{u"BOOK_007.m3u"_s, u"taken.m3u"_s}));
    }

    void filesAndFoldersAreToldApart()
    {
        const QString file = JoinPath(root_, u"Track.mp3"_s);
        WriteBytes(file, Pattern(4, 1234));
        QCOMPARE(FileLength(file).value, std::int64_t(1234));
        QCOMPARE(FileLength(root_).error, EISDIR);
        QCOMPARE(FileLength(JoinPath(root_, u"missing"_s)).error, ENOENT);
        // Windows names match without regard to case.
        QVERIFY(IsSameFile(file, JoinPath(root_, u"TRACK.MP3"_s)));
        // The same folder with and without its final backslash counts as one.
        QVERIFY(IsSameFile(root_, WithTrailingSeparator(root_)));
        QVERIFY(!IsSameFile(file, root_));
        QVERIFY(OnSameFilesystem(file, root_));
    }

    void foldersAndTemporaries()
    {
        const QString book = JoinPath(root_, u"Book7"_s);
        QCOMPARE(MakeFolder(book).error, 0);
        // Making a folder that exists is reported as an error, so a caller can tell a new folder
        // from an old one.
        QCOMPARE(MakeFolder(book).error, EEXIST);
        // Only the prefix marks this file as a temporary; the cleanup must take it and leave
        // 0001.gkf alone.
        WriteBytes(JoinPath(book, QString::fromLatin1(kTemporaryPrefix) + u"1-1"_s), "stale");
        WriteBytes(JoinPath(book, u"0001.gkf"_s), "kept");
        RemoveStaleTemporaries(book);
        QCOMPARE(Entries(book), QStringList{u"0001.gkf"_s});
        // The folder still holds 0001.gkf, so removal fails until that file is deleted two lines
        // below.
        QCOMPARE(RemoveEmptyFolder(book).error, ENOTEMPTY);
        QCOMPARE(RemoveFile(JoinPath(book, u"0001.gkf"_s)).error, 0);
        QCOMPARE(RemoveEmptyFolder(book).error, 0);
        QVERIFY(!QFileInfo::exists(book));
    }
};

TALLYFOLD_TEST(WindowsFileOpsTest)
#include "tst_WindowsFileOps_win.moc"
