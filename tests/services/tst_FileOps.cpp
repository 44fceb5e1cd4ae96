// Whole-file copy and move, on one filesystem and across two, with faults.
#include "FileFixtures.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "services/FileOps.h"
#include "services/FuncAllDisk.h"
#include "services/PosixCalls.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Fails the n-th call of one kind (counting from 1) with error.
posix::FaultHook FailNth(posix::Call which, int n, int error)
{
    auto count = std::make_shared<int>(0);
    return [=](posix::Call call) { return call == which && ++*count == n ? error : 0; };
}

struct HookGuard
{
    explicit HookGuard(posix::FaultHook hook) { posix::SetFaultHook(std::move(hook)); }
    ~HookGuard() { posix::SetFaultHook({}); }
};

void SetModificationTime(const QString& path, time_t when)
{
    const struct utimbuf times
    {
        when, when
    };
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

time_t ModificationTime(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtime;
}

mode_t Mode(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

class FileOpsTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString root_;

private slots:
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

        const mode_t mask = ::umask(022);
        QVERIFY(CopyFileReplacing(source, target).ok());
        ::umask(mask);
        QCOMPARE(ReadBytes(target), Pattern(1, 300000));
        QCOMPARE(ModificationTime(target), time_t(1000000000));
        QCOMPARE(Mode(target), mode_t(0644));
        QCOMPARE(Entries(root_), (QStringList{u"0001.gkf"_s, u"a.mp3"_s}));
    }

    void failedCopyLeavesNoFileBehind_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("nth");
        QTest::newRow("second chunk, disk full") << int(posix::Call::CopyFileRange) << 2;
        QTest::newRow("times") << int(posix::Call::Futimens) << 1;
        QTest::newRow("close") << int(posix::Call::Close) << 1;
        QTest::newRow("publish") << int(posix::Call::Linkat) << 1;
    }

    void failedCopyLeavesNoFileBehind()
    {
        QFETCH(int, call);
        QFETCH(int, nth);
        const QString source = root_ + u"big.mp3"_s;
        WriteBytes(source, QByteArray(70 << 20, 'z')); // more than one chunk
        const HookGuard guard(FailNth(posix::Call(call), nth, ENOSPC));
        const OpResult result = CopyFileReplacing(source, root_ + u"0001.gkf"_s);
        QCOMPARE(result.error, ENOSPC);
        QCOMPARE(Entries(root_), QStringList{u"big.mp3"_s});
    }

    void copyWithoutUnnamedFilesUsesATemporaryName()
    {
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(9, 5000));
        WriteBytes(root_ + u"0001.gkf"_s, "old");
        int opens = 0;
        // The second open is the unnamed file in the target folder.
        const HookGuard guard([&](posix::Call call) {
            return call == posix::Call::Open && ++opens == 2 ? EOPNOTSUPP : 0;
        });
        QVERIFY(CopyFileReplacing(source, root_ + u"0001.gkf"_s).ok());
        QCOMPARE(ReadBytes(root_ + u"0001.gkf"_s), Pattern(9, 5000));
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
        SetModificationTime(source, 1200000000);
        WriteBytes(other.path() + u"taken.gkf"_s, "old");

        QCOMPARE(MoveFileNoReplace(source, other.path() + u"taken.gkf"_s).error, EEXIST);
        QVERIFY(QFile::exists(source));
        QCOMPARE(Entries(other.path()), QStringList{u"taken.gkf"_s});

        QVERIFY(MoveFileNoReplace(source, other.path() + u"0001.gkf"_s).ok());
        QVERIFY(!QFile::exists(source));
        QCOMPARE(ReadBytes(other.path() + u"0001.gkf"_s), Pattern(5, 1 << 20));
        QCOMPARE(ModificationTime(other.path() + u"0001.gkf"_s), time_t(1200000000));
    }

    void crossMoveKeepsSourceUntilCopyIsDurable()
    {
        ScratchMount other("8m");
        TALLYFOLD_REQUIRE_MOUNT(other);
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(6, 4096));
        {
            const HookGuard guard(FailNth(posix::Call::Fsync, 1, EIO));
            QCOMPARE(MoveFileNoReplace(source, other.path() + u"0001.gkf"_s).error, EIO);
        }
        QCOMPARE(ReadBytes(source), Pattern(6, 4096));
        QCOMPARE(Entries(other.path()), QStringList());
    }

    void crossMoveToFullDiskKeepsSource()
    {
        ScratchMount small("64k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        const QString source = root_ + u"a.mp3"_s;
        WriteBytes(source, Pattern(7, 1 << 20));
        QCOMPARE(MoveFileNoReplace(source, small.path() + u"0001.gkf"_s).error, ENOSPC);
        QCOMPARE(ReadBytes(source), Pattern(7, 1 << 20));
        QCOMPARE(Entries(small.path()), QStringList());
    }

    void staleTemporariesAreRemoved()
    {
        WriteBytes(root_ + u".tallyfold-tmp-Ab12Cd"_s, "partial");
        WriteBytes(root_ + u".other-hidden"_s, "keep");
        WriteBytes(root_ + u"0001.gkf"_s, "keep");
        RemoveStaleTemporaries(root_);
        QCOMPARE(Entries(root_), (QStringList{u".other-hidden"_s, u"0001.gkf"_s}));
    }

    void lengthsAndFolders()
    {
        WriteBytes(root_ + u"a.mp3"_s, Pattern(8, 1234));
        QCOMPARE(FileLength(root_ + u"a.mp3"_s), std::optional<std::int64_t>(1234));
        QCOMPARE(FileLength(root_), std::nullopt);
        QCOMPARE(FileLength(root_ + u"missing.mp3"_s), std::nullopt);

        QVERIFY(MakeFolder(root_ + u"sub"_s).ok());
        QCOMPARE(MakeFolder(root_ + u"sub"_s).error, EEXIST);
        WriteBytes(root_ + u"sub/x"_s, "x");
        QCOMPARE(RemoveEmptyFolder(root_ + u"sub"_s).error, ENOTEMPTY);
        QFile::remove(root_ + u"sub/x"_s);
        QVERIFY(RemoveEmptyFolder(root_ + u"sub"_s).ok());
    }

    void freeBytesOfAFolderStillToBeMade()
    {
        ScratchMount small("1m");
        TALLYFOLD_REQUIRE_MOUNT(small);
        QCOMPARE(FreeDiskBytes(small.path() + u"Book1/"_s), std::optional<std::uint64_t>(1 << 20));
        QCOMPARE(VolumeRoot(small.path() + u"Book1/"_s) + u'/', small.path());
        const HookGuard guard(FailNth(posix::Call::Statvfs, 1, EIO));
        QCOMPARE(FreeDiskBytes(small.path()), std::nullopt);
    }
};

TALLYFOLD_TEST(FileOpsTest)
#include "tst_FileOps.moc"
