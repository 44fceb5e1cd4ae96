// SPDX-License-Identifier: GPL-3.0-or-later
// The single-call file services on POSIX: folders, lengths, identities.
#include "services/platform/FileOps.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <cerrno>

namespace tallyfold {

using posix::FileStatus;
using posix::LastError;
using posix::Native;

namespace {

OpResult Outcome(int result)
{
    return {result == 0 ? 0 : LastError()};
}

} // namespace

OpResult MakeFolder(const QString& path)
{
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

Result<std::int64_t> FileLength(const QString& path)
{
    FileStatus info{};
    if (posix::Stat(Native(path).constData(), &info) != 0)
        return Result<std::int64_t>::Failure(LastError());
    if (!S_ISREG(info.st_mode))
        return Result<std::int64_t>::Failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return std::int64_t(info.st_size);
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
    if (posix::MountId(Native(a).constData(), &firstMount) != 0 ||
        posix::MountId(Native(b).constData(), &secondMount) != 0)
        return false;
    return firstMount == secondMount;
}

bool IsSameFile(const QString& a, const QString& b)
{
    FileStatus first{};
    FileStatus second{};
    return posix::Stat(Native(a).constData(), &first) == 0 &&
           posix::Stat(Native(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace tallyfold
