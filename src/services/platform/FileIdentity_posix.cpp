// SPDX-License-Identifier: GPL-3.0-or-later
// What a file is, on POSIX: its identity, its mount, its length and stamp.
#include "services/names/FileNames.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace tallyfold {

using posix::FileStatus;
using posix::Native;

namespace {

// Answers questions about paths from the status the system reports for them. The functions share
// no state and hold no file open beyond a call, so an answer describes only the moment it was
// taken. Stamps take one route: a stat call fills a FileStatus, and its return code and that
// status go to StampFrom, which yields a stamp or an error number. The error is read from errno,
// so nothing that may change errno can come between the failing call and StampFrom.
Result<FileStamp> StampFrom(int statResult, const FileStatus& info)
{
    if (statResult != 0)
        return Result<FileStamp>::Failure(LastErrno());
    // Only a status taken without following links can be a link, as in StampsOf; StampOf follows
    // them and never gets here with one.
    if (S_ISLNK(info.st_mode))
        return Result<FileStamp>::Failure(ELOOP);
    if (!S_ISREG(info.st_mode))
        return Result<FileStamp>::Failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    // Widened before multiplying, so a narrow time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    return FileStamp{std::int64_t(info.st_size),
                     std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

QString ResolvedPath(const QString& existing)
{
    // realpath may write up to PATH_MAX bytes, terminator included, into a buffer the caller
    // supplies.
    char resolved[PATH_MAX];
    if (posix::RealPath(Native(existing).constData(), resolved) == nullptr)
        return {};
    return FileNameFromBytes(QByteArray(resolved));
}

bool IsOwnPlainFile(const QString& path)
{
    // Lstat looks at the entry itself, so a link to a regular file of this user still gives false,
    // as does a missing path.
    FileStatus info{};
    return posix::Lstat(Native(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

Result<std::int64_t> FileLength(const QString& path)
{
    FileStatus info{};
    if (posix::Stat(Native(path).constData(), &info) != 0)
        return Result<std::int64_t>::Failure(LastErrno());
    if (!S_ISREG(info.st_mode))
        return Result<std::int64_t>::Failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return std::int64_t(info.st_size);
}

Result<FileStamp> StampOf(const QString& path)
{
    FileStatus info{};
    return StampFrom(posix::Stat(Native(path).constData(), &info), info);
}

std::vector<Result<FileStamp>> StampsOf(const QString& folder, const QStringList& names)
{
    std::vector<Result<FileStamp>> stamps;
    stamps.reserve(size_t(names.size()));
    // When the folder cannot be opened, the loop still runs and each name gets a failure, so the
    // result keeps one entry per name, in order.
    const posix::Descriptor dir(posix::OpenDir(Native(folder).constData()));
    for (const QString& name : names) {
        FileStatus info{};
        // An empty name is the folder itself, as a path would be.
        const int result = !dir.valid() ? -1
                           : name.isEmpty()
                               ? posix::Fstat(dir.get(), &info)
                               : posix::LstatAt(dir.get(), Native(name).constData(), &info);
        stamps.push_back(StampFrom(result, info));
    }
    return stamps;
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
    // A mount id that cannot be read counts as a different mount, so true is given only when both
    // ids are known and equal.
    if (posix::MountId(Native(a).constData(), &firstMount) != 0 ||
        posix::MountId(Native(b).constData(), &secondMount) != 0)
        return false;
    return firstMount == secondMount;
}

bool IsSameFile(const QString& a, const QString& b)
{
    FileStatus first{};
    FileStatus second{};
    // An inode number is unique only within its device, so both must match; a path that cannot be
    // examined makes the answer false.
    return posix::Stat(Native(a).constData(), &first) == 0 &&
           posix::Stat(Native(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace tallyfold
