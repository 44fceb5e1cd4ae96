// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileNames.h"
#include "services/FuncAllDisk.h"
#include "services/PosixCalls.h"

#include <QStorageInfo>

namespace tallyfold {

std::optional<std::uint64_t> FreeDiskBytes(const QString& folder)
{
    struct statvfs info
    {
    };
    if (posix::Statvfs(FileNameToBytes(NearestExistingFolder(folder)).constData(), &info) != 0)
        return std::nullopt;
    // A filesystem that reports no size at all (some FUSE ones) tells nothing
    // of its room either.
    if (info.f_blocks == 0)
        return std::nullopt;
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

QString VolumeRoot(const QString& path)
{
    const QString existing = NearestExistingFolder(path);
    const QStorageInfo volume(existing);
    return volume.isValid() ? volume.rootPath() : existing;
}

} // namespace tallyfold
