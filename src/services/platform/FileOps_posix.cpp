// SPDX-License-Identifier: GPL-3.0-or-later
// The single-call file services on POSIX: folders, lengths, identities.
#include "services/platform/FileOps.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <cerrno>
#include <fcntl.h>

namespace tallyfold {

using posix::FileStatus;
using posix::LastError;
using posix::Native;

namespace {

// Wraps single POSIX calls and turns their results into OpResult, Result or bool. Paths go through
// Native to become the bytes the system takes. A failing call leaves its reason in errno, which
// Outcome, StampFrom or the function itself reads straight after, before other work can overwrite
// it. No state is kept between calls, and descriptors are held by local Descriptor objects.
OpResult Outcome(int result)
{
    return {result == 0 ? 0 : LastError()};
}

Result<FileStamp> StampFrom(int statResult, const FileStatus& info)
{
    if (statResult != 0)
        return Result<FileStamp>::Failure(LastError());
    // Only regular files have a stamp; a folder gives EISDIR, and a device, pipe or socket EINVAL.
    if (!S_ISREG(info.st_mode))
        return Result<FileStamp>::Failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    // Seconds are widened to 64 bits before the multiplication, then the nanoseconds are added: 3
    // s and 7 ns give 3000000007.
    return FileStamp{std::int64_t(info.st_size),
                     std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

OpResult MakeFolder(const QString& path)
{
    // The umask takes its bits off this mode: with 022 the folder gets 0755. A folder already
    // there is a failure (EEXIST).
    return Outcome(posix::Mkdir(Native(path).constData(), 0777));
}

OpResult RemoveEmptyFolder(const QString& path)
{
    return Outcome(posix::Rmdir(Native(path).constData()));
}

OpResult RemoveFile(const QString& path)
{
    return Outcome(posix::Unlink(Native(path).constData()));
}

bool IsFolder(const QString& path)
{
    FileStatus info{};
    // A path that cannot be examined, for instance under a folder without search permission, gives
    // false just like a missing one.
    return posix::Stat(Native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

Result<std::int64_t> FileLength(const QString& path)
{
    FileStatus info{};
    if (posix::Stat(Native(path).constData(), &info) != 0)
        return Result<std::int64_t>::Failure(LastError());
    if (!S_ISREG(info.st_mode))
        return Result<std::int64_t>::Failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return std::int64_t(info.st_size);
}

Result<FileStamp> StampOf(const QString& path)
{
    FileStatus info{};
    // info is passed by reference, so StampFrom sees what Stat filled in, whatever the order in
    // which the arguments are evaluated.
    return StampFrom(posix::Stat(Native(path).constData(), &info), info);
}

std::vector<Result<FileStamp>> StampsOf(const QString& folder, const QStringList& names)
{
    std::vector<Result<FileStamp>> stamps;
    stamps.reserve(size_t(names.size()));
    // Opened once for all names. If that fails, each name still gets an entry with a failure, so
    // results and names stay matched by position.
    const posix::Descriptor dir(posix::OpenDir(Native(folder).constData()));
    for (const QString& name : names) {
        FileStatus info{};
        // An empty name is the folder itself, as a path would be.
        const int result = !dir.valid() ? -1
                           : name.isEmpty()
                               ? posix::Fstat(dir.get(), &info)
                               : posix::FstatAt(dir.get(), Native(name).constData(), &info);
        stamps.push_back(StampFrom(result, info));
    }
    return stamps;
}

Result<QByteArray> ReadFileBytes(const QString& path)
{
    posix::Descriptor in;
    FileStatus info{};
    if (const OpResult opened = posix::OpenRegular(Native(path), in, info); !opened.ok())
        return Result<QByteArray>::Failure(opened.error);
    // Sized from the status taken at opening and left unfilled; bytes that no read reaches are cut
    // off below.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    // A read may return less than asked for, so it repeats from where the last one ended. What is
    // appended after opening is not read.
    while (done < bytes.size()) {
        const ssize_t got = posix::Read(in.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0)
            return Result<QByteArray>::Failure(LastError());
        // The file ended early, having shrunk since it was opened: if 100 bytes were expected and
        // 60 came, the result is those 60.
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

OpResult MakeDurable(const QString& path)
{
    const QByteArray name = Native(path);
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a pipe.
    posix::Descriptor file(posix::Open(name.constData(), O_RDONLY | O_NONBLOCK));
    if (!file.valid() || posix::Fsync(file.get()) != 0)
        return {LastError()};
    // Syncing a file does not cover its entry in the folder, so the folder is synced as well;
    // otherwise the name could be lost in a crash though the data is on the medium.
    posix::Descriptor folder(
        posix::Open(posix::FolderOf(name).constData(), O_RDONLY | O_DIRECTORY));
    if (!folder.valid() || posix::Fsync(folder.get()) != 0)
        return {LastError()};
    return {};
}

bool OnSameFilesystem(const QString& a, const QString& b)
{
    FileStatus first{};
    FileStatus second{};
    if (posix::Stat(Native(a).constData(), &first) != 0 ||
        posix::Stat(Native(b).constData(), &second) != 0 || first.st_dev != second.st_dev)
        return false;
    // A bind mount shares st_dev with its filesystem, yet rename refuses to
    // cross it (EXDEV) and the move copies.
    unsigned long long firstMount = 0;
    unsigned long long secondMount = 0;
    // Asked only once the devices match. An id that cannot be read gives false, so a shared mount
    // is never assumed.
    if (posix::MountId(Native(a).constData(), &firstMount) != 0 ||
        posix::MountId(Native(b).constData(), &secondMount) != 0)
        return false;
    return firstMount == secondMount;
}

bool IsSameFile(const QString& a, const QString& b)
{
    FileStatus first{};
    FileStatus second{};
    // Inode numbers repeat across devices, so device and inode are compared together; hard links
    // to one file therefore count as the same.
    return posix::Stat(Native(a).constData(), &first) == 0 &&
           posix::Stat(Native(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace tallyfold
