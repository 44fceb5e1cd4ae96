// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileNames.h"
#include "services/FuncAllDisk.h"
#include "services/PosixCalls.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace tallyfold {

namespace {

// A folder that will be made later is measured on the filesystem it will be on.
QString NearestExisting(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(current) && current != u'/' && !current.isEmpty())
        current = QFileInfo(current).absolutePath();
    return current;
}

} // namespace

std::optional<std::uint64_t> FreeDiskBytes(const QString& folder)
{
    struct statvfs info
    {
    };
    if (posix::Statvfs(FileNameToBytes(NearestExisting(folder)).constData(), &info) != 0)
        return std::nullopt;
    // A filesystem that reports no size at all (some FUSE ones) tells nothing
    // of its room either.
    if (info.f_blocks == 0)
        return std::nullopt;
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

QString VolumeRoot(const QString& path)
{
    const QStorageInfo volume(NearestExisting(path));
    return volume.isValid() ? volume.rootPath() : NearestExisting(path);
}

} // namespace tallyfold
