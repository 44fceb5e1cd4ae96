// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FileNames.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"

#include <QStorageInfo>
#include <cerrno>

namespace tallyfold {

Result<std::uint64_t> FreeDiskBytes(const QString& folder)
{
    struct statvfs info
    {
    };
    if (posix::Statvfs(FileNameToBytes(NearestExistingFolder(folder)).constData(), &info) != 0)
        return Result<std::uint64_t>::Failure(LastErrno());
    // A filesystem that reports no size at all (some FUSE ones) tells nothing
    // of its room either.
    if (info.f_blocks == 0)
        return Result<std::uint64_t>::Failure(EOPNOTSUPP);
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

Result<std::uint64_t> AllocationUnit(const QString& folder)
{
    struct statvfs info
    {
    };
    if (posix::Statvfs(FileNameToBytes(NearestExistingFolder(folder)).constData(), &info) != 0)
        return Result<std::uint64_t>::Failure(LastErrno());
    // f_frsize is the unit the free figure counts in; old filesystems leave
    // it 0 and mean f_bsize.
    const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    return unit != 0 ? unit : 1;
}

QString VolumeRoot(const QString& path)
{
    const QString existing = NearestExistingFolder(path);
    const QStorageInfo volume(existing);
    return volume.isValid() ? volume.rootPath() : existing;
}

} // namespace tallyfold
