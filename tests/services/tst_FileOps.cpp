// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file copy and move, on one filesystem and across two, with faults.
#include "FileFixtures.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "services/platform/FileCopy.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/FileMove.h"
#include "services/platform/Folders.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/TemporaryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Fails the n-th call of one kind (counting from 1) with error.
posix::FaultHook FailNth(posix::Call which, int n, int error)
{
    // The lambda's own captures are const and each copy of the hook would have its own, so the
    // count lives behind a shared pointer.
    auto count = std::make_shared<int>(0);
    // The kind is tested first, so other calls do not raise the count. With Close and n = 2 the
    // first close passes, the second fails and the later ones pass again.
    return [=](posix::Call call) { return call == which && ++*count == n ? error : 0; };
}

// Installs a fault hook for one scope. A failed QCOMPARE returns from the test at once, and the
// destructor then still clears the hook, so that it cannot leak into the next test. Guards do not
// nest: the end of one leaves no hook at all, not the one before it.
struct HookGuard
{
    explicit HookGuard(posix::FaultHook hook) { posix::SetFaultHook(std::move(hook)); }
    ~HookGuard() { posix::SetFaultHook({}); }
};

void SetModificationTime(const QString& path, time_t when)
{
    // Sets the access time as well, to the same whole second.
    const struct utimbuf times
    {
        when, when
    };
    // In a helper a failed check returns only from the helper; the test is marked failed but its
    // body runs on.
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

time_t ModificationTime(const QString& path)
{
    // Starts zeroed, so a path that cannot be read gives time 0 instead of garbage.
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtime;
}

// What a FAT or exFAT card refuses: unnamed files, RENAME_NOREPLACE, hard
// links and modes; fusefat refuses times too.
posix::FaultHook CardLike(bool noTimes)
{
    // Captures noTimes by value, because the hook outlives this call.
    return [noTimes](posix::Call call) {
        switch (call) {
        case posix::Call::OpenUnnamed:
            return EOPNOTSUPP;
        // The answer of a filesystem that does not know the flag, which is what sends a move to
        // its next way of not replacing.
        case posix::Call::Renameat2:
            return EINVAL;
        case posix::Call::Link:
        case posix::Call::Linkat:
            return EPERM;
        case posix::Call::Fchmod:
            // The errno differs between the two kinds of card, so the code under test must put up
            // with both refusals of a mode.
            return noTimes ? ENOSYS : EPERM;
        case posix::Call::Futimens:
            return noTimes ? EOPNOTSUPP : 0;
        default:
            return 0;
        }
    };
}

// Puts bytes of the same length into path in place and restores its times,
// as an editor that keeps the modification time would.
void EditInPlaceKeepingTimes(const QString& path, const QByteArray& bytes)
{
    // The old times are read before the write, as writing moves them.
    struct stat before
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0), ssize_t(bytes.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Size, inode and modification time are now as before. Only the change time still tells of the
    // edit, since futimens cannot set it and itself moves it.
    QCOMPARE(::futimens(fd, times), 0);
    ::close(fd);
}

// Puts another file of the same size and times in path's place (touch -r).
void SwapInLookAlike(const QString& path, const QByteArray& bytes)
{
    struct stat before
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QString other = path + u".new"_s;
    WriteBytes(other, bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
    // The rename puts a different inode behind the same name, so the name, size and modification
    // time all match while the file is another one.
    QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
             0);
}

mode_t Mode(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    return info.st_mode & 07777;
}

} // namespace

// Drives whole-file copies and moves through real files, with hooks that make chosen system calls
// fail and scratch mounts that stand for a second filesystem. The tests share one folder, which
// init() empties of files before each of them. Those that transfer many files go through
// TransferNumbered and judge the errno of each file, the names left on both sides and, in some,
// the number and order of the syncs a hook has seen.
class FileOpsTest : public QObject
{
    Q_OBJECT

    // 1.mp3 … files.mp3 in the test's folder, file k Pattern(k, size).
    void WriteNumbered(int files, int size)
    {
        // Each file gets its own pattern, so one that lands under another's name is noticed.
        for (int k = 1; k <= files; ++k)
            WriteBytes(root_ + QString::number(k) + u".mp3"_s, Pattern(k, size));
    }

    // Moves (or copies) 1.mp3 … files.mp3 of the test's folder to 1.gkf … in
    // target through one FileMover (or FileCopier); the errno of each.
    QList<int> TransferNumbered(bool move, int files, const QString& target)
    {
        // Declared before the mover and the copier, whose callback writes into it by reference. A
        // file that is never reported keeps -1, which no errno equals.
        QList<int> errors(files, -1);
        const FileDone done = [&](int index, OpResult result) { errors[index] = result.error; };
        // Both are made but only one gets work; the other finishes with nothing queued.
        FileMover mover(done);
        FileCopier copier(done);
        for (int k = 1; k <= files; ++k) {
            const QString source = root_ + QString::number(k) + u".mp3"_s;
            const QString to = target + QString::number(k) + u".gkf"_s;
            if (move)
                mover.Move(k - 1, source, to);
            else
                copier.Copy(k - 1, source, to);
        }
        // Results may arrive as late as Finish, so errors is complete only after it.
        mover.Finish();
        copier.Finish();
        return errors;
    }

    // The rows of a test made by a copy and by a move alike.
    static void CopyAndMoveRows()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    // How many of the moves of TransferNumbered arrived.
    int MoveNumbered(int files, const QString& target)
    {
        return int(TransferNumbered(true, files, target).count(0));
    }

private:
    QTemporaryDir dir_;
    QString root_;

private slots:
    // Runs before every test, since dir_ lives as long as the class. QFile::remove does not take
    // folders, so a test that makes one has to remove it itself.
    void init()
    {
        root_ = dir_.path() + u'/';
        for (const QString& name : Entries(root_))
            QFile::remove(root_ + name);
    }

    void copyReplacesKeepsTimeAndTakesDefaultMode()
    {
        const QString source = root_ + u"a.mp3"_s;
        const QString target = root_ + u"0001.gkf"_s;
        WriteBytes(source, Pattern(1, 300000));
        ::chmod(QFile::encodeName(source).constData(), 0400);
        SetModificationTime(source, 1000000000);
        WriteBytes(target, Pattern(2, 999999)); // longer: nothing of it may remain
        ::chmod(QFile::encodeName(target).constData(), 0600);

        // The umask is fixed so that the expected mode does not depend on the user's: 0666 without
        // 022 is 0644. Neither the source's 0400 nor the old target's 0600 can give that by
        // accident.
        const mode_t mask = ::umask(022);
        QVERIFY(CopyFileReplacing(source, target).ok());
        ::umask(mask);
        QCOMPARE(ReadBytes(target), Pattern(1, 300000));
        QCOMPARE(ModificationTime(target), time_t(1000000000));
        QCOMPARE(Mode(target), mode_t(0644));
        // The folder must hold these two names only; a forgotten temporary file would show up as a
        // third.
        QCOMPARE(Entries(root_), (QStringList{u"0001.gkf"_s, u"a.mp3"_s}));
    }

    void failedCopyLeavesNoFileBehind_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("nth");
        // The first chunk succeeds, so part of the data is already written when the copy fails.
        QTest::newRow("second chunk, disk full") << int(posix::Call::CopyFileRange) << 2;
        QTest::newRow("times") << int(posix::Call::Futimens) << 1;
        QTest::newRow("close") << int(posix::Call::Close) << 2; // the source's, then the copy's
        // Linkat is the step that gives the finished unnamed file its name.
        QTest::newRow("publish") << int(posix::Call::Linkat) << 1;
    }

    void failedCopyLeavesNoFileBehind()
    {
        QFETCH(int, call);
        QFETCH(int, nth);
        const QString source = root_ + u"big.mp3"_s;
        // This must stay larger than one chunk, or the second CopyFileRange call of the first row
        // would never come and nothing would fail.
        WriteBytes(source, QByteArray(70 << 20, 'z')); // more than one chunk
        const HookGuard guard(FailNth(posix::Call(call), nth, ENOSPC));
        const OpResult result = CopyFileReplacing(source, root_ + u"0001.gkf"_s);
        // Every row fails with ENOSPC, whatever the call, so this checks that the errno of the
        // failing call is the one reported.
        QCOMPARE(result.error, ENOSPC);
        QCOMPARE(Entries(root_), QStringList{u"big.mp3"_s});
    }

    void copyWithoutUnnamedFilesUsesATemporaryName()
    {
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(9, 5000));
        WriteBytes(root_ + u"0001.gkf"_s, "old");
        const HookGuard guard(
            [](posix::Call call) { return call == posix::Call::OpenUnnamed ? EOPNOTSUPP : 0; });
        QVERIFY(CopyFileReplacing(source, root_ + u"0001.gkf"_s).ok());
        QCOMPARE(ReadBytes(root_ + u"0001.gkf"_s), Pattern(9, 5000));
        // The temporary name must be gone and the old file replaced, not kept beside the new one.
        QCOMPARE(Entries(root_), (QStringList{u"0001.gkf"_s, u"a.mp3"_s}));
    }

    void copyFallsBack_data()
    {
        QTest::addColumn<bool>("noSendFile");
        QTest::newRow("other filesystem: sendfile") << false;
        QTest::newRow("neither: read and write") << true;
    }

    void copyFallsBack()
    {
        QFETCH(bool, noSendFile);
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(4, 3 << 20));
        // EXDEV rules out copy_file_range in both rows. The second row refuses sendfile too, which
        // leaves only plain read and write.
        const HookGuard guard([noSendFile](posix::Call call) {
            if (call == posix::Call::CopyFileRange)
                return EXDEV;
            return call == posix::Call::SendFile && noSendFile ? EINVAL : 0;
        });
        QVERIFY(CopyFileReplacing(source, root_ + u"b.gkf"_s).ok());
        QCOMPARE(ReadBytes(root_ + u"b.gkf"_s), Pattern(4, 3 << 20));
    }

    void moveOnOneFilesystemNeverReplaces()
    {
        WriteBytes(root_ + u"a.mp3"_s, "new");
        WriteBytes(root_ + u"0001.gkf"_s, "old");
        // A refused move must leave both files with their own bytes, which the next two checks
        // confirm.
        QCOMPARE(MoveFileNoReplace(root_ + u"a.mp3"_s, root_ + u"0001.gkf"_s).error, EEXIST);
        QCOMPARE(ReadBytes(root_ + u"a.mp3"_s), QByteArray("new"));
        QCOMPARE(ReadBytes(root_ + u"0001.gkf"_s), QByteArray("old"));

        QVERIFY(MoveFileNoReplace(root_ + u"a.mp3"_s, root_ + u"0002.gkf"_s).ok());
        QCOMPARE(Entries(root_), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
    }

    void moveWithoutRenameNoReplaceUsesLink()
    {
        WriteBytes(root_ + u"a.mp3"_s, "data");
        WriteBytes(root_ + u"taken.gkf"_s, "old");
        // Without the flag a plain rename would silently replace the target. A hard link fails
        // with EEXIST on a taken name, so it keeps the rule.
        const HookGuard guard(
            [](posix::Call call) { return call == posix::Call::Renameat2 ? EINVAL : 0; });
        QCOMPARE(MoveFileNoReplace(root_ + u"a.mp3"_s, root_ + u"taken.gkf"_s).error, EEXIST);
        QVERIFY(MoveFileNoReplace(root_ + u"a.mp3"_s, root_ + u"0001.gkf"_s).ok());
        QCOMPARE(Entries(root_), (QStringList{u"0001.gkf"_s, u"taken.gkf"_s}));
    }

    void moveAcrossFilesystems()
    {
        ScratchMount other("8m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(5, 1 << 20));
        // A time well in the past, so that a copy stamped with the present time cannot match it.
        SetModificationTime(source, 1200000000);
        WriteBytes(other.path() + u"taken.gkf"_s, "old");

        // The target is taken, so the source must stay and the other filesystem must hold no
        // leftover of an attempted copy.
        QCOMPARE(MoveFileNoReplace(source, other.path() + u"taken.gkf"_s).error, EEXIST);
        QVERIFY(QFile::exists(source));
        QCOMPARE(Entries(other.path()), QStringList{u"taken.gkf"_s});

        QVERIFY(MoveFileNoReplace(source, other.path() + u"0001.gkf"_s).ok());
        QVERIFY(!QFile::exists(source));
        QCOMPARE(ReadBytes(other.path() + u"0001.gkf"_s), Pattern(5, 1 << 20));
        // Across filesystems the file is made anew, so its time has to be carried over explicitly.
        QCOMPARE(ModificationTime(other.path() + u"0001.gkf"_s), time_t(1200000000));
    }

    void crossMoveKeepsSourceUntilCopyIsDurable()
    {
        ScratchMount other("8m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(6, 4096));
        {
            // A failed sync leaves it unknown whether the copy is on the medium, so the source
            // must not be removed. The block drops the hook before the results are read.
            const HookGuard guard(FailNth(posix::Call::Fsync, 1, EIO));
            QCOMPARE(MoveFileNoReplace(source, other.path() + u"0001.gkf"_s).error, EIO);
        }
        QCOMPARE(ReadBytes(source), Pattern(6, 4096));
        QCOMPARE(Entries(other.path()), QStringList());
    }

    void crossMoveToFullDiskKeepsSource()
    {
        // The source is 1048576 bytes and the mount holds 65536, so the space runs out partway
        // through the copy.
        ScratchMount small("64k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(7, 1 << 20));
        QCOMPARE(MoveFileNoReplace(source, small.path() + u"0001.gkf"_s).error, ENOSPC);
        QCOMPARE(ReadBytes(source), Pattern(7, 1 << 20));
        // The partial copy must go as well, or it would keep the disk full.
        QCOMPARE(Entries(small.path()), QStringList());
    }

    void cardWithoutLinksOrModes_data()
    {
        QTest::addColumn<bool>("noTimes");
        QTest::newRow("exFAT") << false;
        QTest::newRow("FAT32 through fusefat") << true;
    }

    void cardWithoutLinksOrModes()
    {
        QFETCH(bool, noTimes);
        WriteBytes(root_ + u"a.mp3"_s, Pattern(1, 5000));
        WriteBytes(root_ + u"b.mp3"_s, Pattern(2, 6000));
        WriteBytes(root_ + u"0001.gkf"_s, "old");
        WriteBytes(root_ + u"0003.gkf"_s, "taken");
        // Set only after the fixtures are written, so that the faults meet nothing but the calls
        // under test.
        const HookGuard guard(CardLike(noTimes));

        QVERIFY(CopyFileReplacing(root_ + u"a.mp3"_s, root_ + u"0001.gkf"_s).ok());
        QCOMPARE(ReadBytes(root_ + u"0001.gkf"_s), Pattern(1, 5000));
        // With RENAME_NOREPLACE and hard links both refused, the move still has to arrive, and the
        // next one still has to refuse a taken name.
        QVERIFY(MoveFileNoReplace(root_ + u"b.mp3"_s, root_ + u"0002.gkf"_s).ok());
        QCOMPARE(ReadBytes(root_ + u"0002.gkf"_s), Pattern(2, 6000));
        QCOMPARE(MoveFileNoReplace(root_ + u"a.mp3"_s, root_ + u"0003.gkf"_s).error, EEXIST);
        QCOMPARE(ReadBytes(root_ + u"0003.gkf"_s), QByteArray("taken"));
        // b.mp3 has moved away, while a.mp3 was only copied and its move refused, so it remains.
        QCOMPARE(Entries(root_),
                 (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s, u"a.mp3"_s}));
    }

    void crossMoveOntoACard()
    {
        ScratchMount card("8m");
        TALLYFOLD_REQUIRE_MOUNT(card);
        WriteBytes(root_ + u"a.mp3"_s, Pattern(3, 7000));
        WriteBytes(card.path() + u"0002.gkf"_s, "taken");
        const HookGuard guard(CardLike(false));
        QVERIFY(MoveFileNoReplace(root_ + u"a.mp3"_s, card.path() + u"0001.gkf"_s).ok());
        // This source does not exist and the target is taken: the missing source is what must be
        // reported.
        QCOMPARE(MoveFileNoReplace(root_ + u"0001.gkf"_s, card.path() + u"0002.gkf"_s).error,
                 ENOENT);
        WriteBytes(root_ + u"b.mp3"_s, Pattern(4, 100));
        QCOMPARE(MoveFileNoReplace(root_ + u"b.mp3"_s, card.path() + u"0002.gkf"_s).error, EEXIST);
        QCOMPARE(ReadBytes(card.path() + u"0001.gkf"_s), Pattern(3, 7000));
        QCOMPARE(Entries(card.path()), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
        QCOMPARE(Entries(root_), QStringList{u"b.mp3"_s});
    }

    void twoNamesOfOneFileMovedTogetherBothArrive()
    {
        ScratchMount other("8m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        // An archive unpacked with hard links: one chapter under two names.
        WriteBytes(root_ + u"1.mp3"_s, Pattern(1, 5000));
        // Both names lead to one inode. Removing the first source changes that inode's link count
        // and change time, which must not be taken for an edit of the second.
        QVERIFY(::link(QFile::encodeName(root_ + u"1.mp3"_s).constData(),
                       QFile::encodeName(root_ + u"2.mp3"_s).constData()) == 0);
        QList<int> errors{-1, -1};
        FileMover mover([&](int index, OpResult result) { errors[index] = result.error; });
        mover.Move(0, root_ + u"1.mp3"_s, other.path() + u"0001.gkf"_s);
        mover.Move(1, root_ + u"2.mp3"_s, other.path() + u"0002.gkf"_s);
        mover.Finish();
        QCOMPARE(errors, (QList<int>{0, 0}));
        QCOMPARE(ReadBytes(other.path() + u"0002.gkf"_s), Pattern(1, 5000));
        // Both names must go, not only the first.
        QCOMPARE(Entries(root_), QStringList());
    }

    void crossMoveKeepsASourceThatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("error");
        QTest::newRow("edited in place, time put back") << u"edit"_s << EBUSY;
        QTest::newRow("look-alike swapped in") << u"swap"_s << EBUSY;
        // The copy is then all that is left of the file: it stays.
        QTest::newRow("deleted meanwhile") << u"delete"_s << 0;
    }

    void crossMoveKeepsASourceThatChanged()
    {
        QFETCH(QString, change);
        QFETCH(int, error);
        ScratchMount other("8m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(1, 4096));
        // Stays -1 until the mover reports, which lets the test see that the move is still
        // pending.
        OpResult outcome{-1};
        FileMover mover([&](int, OpResult result) { outcome = result; });
        mover.Move(0, source, other.path() + u"0001.gkf"_s);
        // The change below has to fall between the copy and the removal of the source; had the
        // move already been reported, it would come too late to test anything.
        QCOMPARE(outcome.error, -1); // copied, waiting for its batch
        if (change == u"swap"_s)
            SwapInLookAlike(source, Pattern(2, 4096));
        else if (change == u"edit"_s)
            EditInPlaceKeepingTimes(source, Pattern(2, 4096));
        else
            QFile::remove(source);
        mover.Finish();
        QCOMPARE(outcome.error, error);
        if (error == 0) {
            QCOMPARE(ReadBytes(other.path() + u"0001.gkf"_s), Pattern(1, 4096));
        } else {
            // With EBUSY the changed source keeps its new bytes and the outdated copy is withdrawn
            // from the target.
            QCOMPARE(ReadBytes(source), Pattern(2, 4096));
            QCOMPARE(Entries(other.path()), QStringList());
        }
    }

    // A link put at a source's name is no chapter: neither moved (the book
    // would hold a link) nor copied (it would carry what it leads to).
    void aLinkAtASourcesNameIsRefused_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void aLinkAtASourcesNameIsRefused()
    {
        QFETCH(bool, move);
        QVERIFY(QDir(root_).mkdir(u"other"_s));
        const QString chapter = root_ + u"other/o.mp3"_s;
        WriteBytes(chapter, Pattern(5, 3000));
        // The link is relative, and a relative link is resolved from its own folder, so it leads
        // to the chapter made above.
        QVERIFY(QFile::link(u"other/o.mp3"_s, root_ + u"b.mp3"_s));
        const OpResult done = move ? MoveFileNoReplace(root_ + u"b.mp3"_s, root_ + u"0002.gkf"_s)
                                   : CopyFileReplacing(root_ + u"b.mp3"_s, root_ + u"0002.gkf"_s);
        // The link itself is refused, although the file it leads to is regular and readable.
        QCOMPARE(done.error, ELOOP);
        QCOMPARE(ReadBytes(chapter), Pattern(5, 3000));
        QVERIFY(QFileInfo(root_ + u"b.mp3"_s).isSymLink());
        // The listing is taken before the clean-up and compared after it, so that a mismatch does
        // not leave the folder behind for later tests.
        const QStringList left = Entries(root_);
        QFile::remove(root_ + u"b.mp3"_s);
        QDir(root_ + u"other"_s).removeRecursively();
        QCOMPARE(left, (QStringList{u"b.mp3"_s, u"other"_s}));
    }

    void fifoInASourcesPlaceFailsAtOnce_data() { CopyAndMoveRows(); }

    void fifoInASourcesPlaceFailsAtOnce()
    {
        QFETCH(bool, move);
        const QString source = root_ + u"a.mp3"_s;
        // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
        // plain open would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0644), 0);
        const QString target = root_ + u"0001.gkf"_s;
        const OpResult result =
            move ? MoveFileNoReplace(source, target) : CopyFileReplacing(source, target);
        // Noted before the FIFO is removed and checked after, so that it is gone even when a check
        // fails.
        const bool fifoStays = QFileInfo(source).exists() && !QFileInfo(target).exists();
        ::unlink(QFile::encodeName(source).constData()); // init() does not list FIFOs
        QCOMPARE(result.error, EINVAL);
        QVERIFY(fifoStays);
    }

    void crossMoveSyncsInBatchesAndTheFolderBeforeAnySourceGoes()
    {
        ScratchMount other("16m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        constexpr int kFiles = 200;
        WriteNumbered(kFiles, 100);

        int syncs = 0;
        bool unsyncedName = false; // a published name whose folder is not synced yet
        bool sourceGoneEarly = false;
        // Follows the order of the calls: publishing a name raises the flag, an fsync lowers it,
        // and an unlink while it is raised means a source went before its new name was durable.
        const HookGuard guard([&](posix::Call call) {
            switch (call) {
            case posix::Call::Fsync:
            case posix::Call::Syncfs:
                ++syncs;
                // Syncfs is counted but does not lower the flag, so the folder needs an fsync of
                // its own after the names are published.
                if (call == posix::Call::Fsync)
                    unsyncedName = false;
                break;
            case posix::Call::Linkat:
            case posix::Call::Rename:
                unsyncedName = true;
                break;
            case posix::Call::Unlink:
                sourceGoneEarly = sourceGoneEarly || unsyncedName;
                break;
            default:
                break;
            }
            return 0;
        });
        QCOMPARE(MoveNumbered(kFiles, other.path()), kFiles);
        // Syncing file by file would take at least 200 calls, so the bound of ten proves batching
        // without fixing the exact number.
        QVERIFY2(syncs <= 10, qPrintable(QString::number(syncs)));
        QVERIFY(!sourceGoneEarly);
        QCOMPARE(Entries(root_), QStringList());
        QCOMPARE(ReadBytes(other.path() + u"137.gkf"_s), Pattern(137, 100));
    }

    // A copy is told as arrived only once its data and its name are durable:
    // in batches where syncfs reaches the medium, a file at a time where it
    // may not (FUSE, or a filesystem that cannot be told).
    void copySyncsInBatchesBeforeItTellsAnyArrived_data()
    {
        QTest::addColumn<bool>("syncfsUnknown");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        // At least two, one for the data and one for the folder that holds the names.
        QTest::newRow("syncfs works") << false << 2 << 10;
        // One sync for each of the 200 files at least, with a little room for the folder's.
        QTest::newRow("filesystem unknown, as FUSE") << true << 200 << 210;
    }

    void copySyncsInBatchesBeforeItTellsAnyArrived()
    {
        QFETCH(bool, syncfsUnknown);
        QFETCH(int, least);
        QFETCH(int, most);
        ScratchMount other("16m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        constexpr int kFiles = 200;
        WriteNumbered(kFiles, 100);

        int syncs = 0;
        bool unsyncedName = false; // a published name whose folder is not synced yet
        const HookGuard guard([&](posix::Call call) {
            // With fstatfs refused the copier cannot learn what filesystem it writes to and must
            // take the careful way.
            if (call == posix::Call::Fstatfs && syncfsUnknown)
                return ENOSYS;
            syncs += call == posix::Call::Fsync || call == posix::Call::Syncfs ? 1 : 0;
            // Raised by a published name and kept through other calls until an fsync: after
            // Linkat, Close, Fsync it reads true, true, false.
            unsyncedName = call == posix::Call::Linkat || call == posix::Call::Rename ||
                           (unsyncedName && call != posix::Call::Fsync);
            return 0;
        });
        int arrived = 0;
        bool toldEarly = false;
        {
            FileCopier copier([&](int, OpResult result) {
                arrived += result.ok() ? 1 : 0;
                // Judged at the moment each file is reported, since the final state would look
                // right even if a report had come too soon. Once set it stays set.
                toldEarly = toldEarly || unsyncedName || syncs == 0;
            });
            for (int k = 1; k <= kFiles; ++k)
                copier.Copy(k - 1, root_ + QString::number(k) + u".mp3"_s,
                            other.path() + QString::number(k) + u".gkf"_s);
            copier.Finish();
        }
        QCOMPARE(arrived, kFiles);
        // The lower bound matters as much as the upper: too few syncs would mean files reported
        // without being made durable.
        QVERIFY2(syncs >= least && syncs <= most, qPrintable(QString::number(syncs)));
        QVERIFY(!toldEarly);
        QCOMPARE(ReadBytes(other.path() + u"137.gkf"_s), Pattern(137, 100));
        QCOMPARE(Entries(root_).size(), kFiles); // a copy leaves its sources
    }

    void aLargeCrossMoveSyncsFewTimes()
    {
        ScratchMount other("64m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        // So many files may need more open descriptors at once than the default limit allows.
        RaiseOpenFileLimit(); // as both programs do at start
        constexpr int kFiles = 10000;
        WriteNumbered(kFiles, 16);
        int syncs = 0;
        const HookGuard guard([&](posix::Call call) {
            syncs += call == posix::Call::Fsync || call == posix::Call::Syncfs ? 1 : 0;
            return 0;
        });
        QCOMPARE(MoveNumbered(kFiles, other.path()), kFiles);
        // For 10000 files the bound is only three times that for 200, so the syncs must not grow
        // in step with the files.
        QVERIFY2(syncs <= 30, qPrintable(QString::number(syncs)));
        QCOMPARE(ReadBytes(other.path() + u"9999.gkf"_s), Pattern(9999, 16));
    }

    // Where syncfs reaches the medium, a batch waits with its files closed:
    // more small files than may wait open cost one sync of the filesystem and
    // one of the folder.
    void manySmallFilesSyncTheirFilesystemOnce_data() { CopyAndMoveRows(); }
    void manySmallFilesSyncTheirFilesystemOnce()
    {
        QFETCH(bool, move);
        ScratchMount other("32m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        constexpr int files = 2000; // twice what may wait open
        WriteNumbered(files, 100);
        int syncfs = 0;
        int fsync = 0;
        const HookGuard guard([&](posix::Call call) {
            syncfs += call == posix::Call::Syncfs ? 1 : 0;
            fsync += call == posix::Call::Fsync ? 1 : 0;
            return 0;
        });
        QCOMPARE(TransferNumbered(move, files, other.path()).count(0), files);
        // An exact count: a batch cut short because too many files were open would show as a
        // second syncfs.
        QCOMPARE(syncfs, 1);
        QCOMPARE(fsync, 1);
        QCOMPARE(ReadBytes(other.path() + QString::number(files) + u".gkf"_s), Pattern(files, 100));
        QCOMPARE(Entries(other.path()).size(), files);
        // Moves empty the source folder, copies leave it whole.
        QCOMPARE(Entries(root_).size(), move ? 0 : files);
    }

    // The sync of a filesystem cannot say which file's data failed: none of
    // its batch arrives, no name or temporary file is left, no source goes.
    void aFailedSyncfsFailsEveryFileOfItsBatch_data() { CopyAndMoveRows(); }
    void aFailedSyncfsFailsEveryFileOfItsBatch()
    {
        QFETCH(bool, move);
        ScratchMount other("8m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        constexpr int kFiles = 50;
        WriteNumbered(kFiles, 100);
        // Only the first syncfs fails. Fifty files fit in one batch, so that single failure has to
        // reach all of them.
        const HookGuard guard(FailNth(posix::Call::Syncfs, 1, EIO));
        // Compares the whole list, so a file with another errno, or one never reported and still
        // at -1, fails the test.
        QCOMPARE(TransferNumbered(move, kFiles, other.path()), QList<int>(kFiles, EIO));
        QCOMPARE(Entries(other.path()), QStringList());
        // Every source must still be there, for a move as for a copy, because no copy can be
        // relied on.
        QCOMPARE(Entries(root_).size(), kFiles);
        QCOMPARE(ReadBytes(root_ + u"50.mp3"_s), Pattern(50, 100));
    }

    void sameFileAndSameMount()
    {
        QVERIFY(QDir(root_).mkdir(u"book"_s));
        QVERIFY(QFile::link(root_ + u"book"_s, root_ + u"alias"_s));
        // The alias is a symbolic link, so this holds only if the link is followed to the folder
        // behind it.
        QVERIFY(IsSameFile(root_ + u"book"_s, root_ + u"alias/"_s));
        QVERIFY(!IsSameFile(root_ + u"book"_s, root_));
        // Two equal paths are still not the same file when nothing stands there.
        QVERIFY(!IsSameFile(root_ + u"missing"_s, root_ + u"missing"_s));
        QVERIFY(OnSameFilesystem(root_ + u"book"_s, root_));

        // A bind mount is the same filesystem (same st_dev), yet rename
        // cannot cross it.
        const QByteArray bound = QFile::encodeName(root_ + u"alias"_s);
        // The link makes way for a real folder, which the bind mount needs as its mount point.
        QFile::remove(root_ + u"alias"_s);
        QVERIFY(QDir(root_).mkdir(u"alias"_s));
        if (::mount(QFile::encodeName(root_ + u"book"_s).constData(), bound.constData(), nullptr,
                    MS_BIND, nullptr) != 0)
            QSKIP("a bind mount was refused (needs root)");
        // Kept in a variable so that the mount is undone before the check; a failed QVERIFY would
        // otherwise return with it still in place.
        const bool same = OnSameFilesystem(root_ + u"book"_s, root_ + u"alias"_s);
        ::umount2(bound.constData(), MNT_DETACH);
        QVERIFY(!same);
        QDir(root_ + u"alias"_s).removeRecursively();
        QDir(root_ + u"book"_s).removeRecursively();
    }

    void staleTemporariesAreRemoved()
    {
        // The name has the program's own prefix for temporary files; the other hidden file lacks
        // it and must survive.
        WriteBytes(root_ + u".tallyfold-tmp-Ab12Cd"_s, "partial");
        WriteBytes(root_ + u".other-hidden"_s, "keep");
        WriteBytes(root_ + u"0001.gkf"_s, "keep");
        RemoveStaleTemporaries(root_);
        QCOMPARE(Entries(root_), (QStringList{u".other-hidden"_s, u"0001.gkf"_s}));
    }

    void lengthsAndFolders()
    {
        WriteBytes(root_ + u"a.mp3"_s, Pattern(8, 1234));
        QCOMPARE(FileLength(root_ + u"a.mp3"_s).value, std::int64_t(1234));
        // A folder has a size of its own in stat, which must not pass for the length of a file.
        QCOMPARE(FileLength(root_).error, EISDIR);
        QCOMPARE(FileLength(root_ + u"missing.mp3"_s).error, ENOENT);

        QVERIFY(MakeFolder(root_ + u"sub"_s).ok());
        // An existing folder is an error, so a caller can tell a folder it has made from one it
        // has found.
        QCOMPARE(MakeFolder(root_ + u"sub"_s).error, EEXIST);
        WriteBytes(root_ + u"sub/x"_s, "x");
        // Removal must never take a folder's contents with it.
        QCOMPARE(RemoveEmptyFolder(root_ + u"sub"_s).error, ENOTEMPTY);
        QFile::remove(root_ + u"sub/x"_s);
        QVERIFY(RemoveEmptyFolder(root_ + u"sub"_s).ok());
    }

    void freeBytesOfAFolderStillToBeMade()
    {
        ScratchMount small("1m");
        TALLYFOLD_REQUIRE_MOUNT(small);
        // Book1 does not exist, so the answer has to come from the folder above it. The mount is
        // empty, so all of its 1048576 bytes are free.
        QCOMPARE(FreeDiskBytes(small.path() + u"Book1/"_s).value, std::uint64_t(1 << 20));
        // VolumeRoot returns the mount point without a closing slash, while path() has one.
        QCOMPARE(VolumeRoot(small.path() + u"Book1/"_s) + u'/', small.path());
        const HookGuard guard(FailNth(posix::Call::Statvfs, 1, EIO));
        QCOMPARE(FreeDiskBytes(small.path()).error, EIO);
    }
};

TALLYFOLD_TEST(FileOpsTest)
#include "tst_FileOps.moc"
