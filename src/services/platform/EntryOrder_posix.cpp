// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FileNames.h"
#include "services/platform/EntryOrder.h"
#include "services/platform/LastErrno.h"
#include "services/platform/MountInfo_posix.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <QFile>
#include <fcntl.h>

namespace tallyfold {

namespace {

// The bytes at the start of a device, read without blocking; empty when
// this user may not read it (a card mounted for the desktop's user).
QByteArray BootSector(const QString& device)
{
    QFile file(device);
    // The leading '/' is checked before the open, so a mount source that is a plain label is never
    // opened as a file relative to the working directory.
    if (!device.startsWith(u'/') || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(512);
}

} // namespace

// Asks for the mount ID of folder and looks for the /proc/self/mountinfo line with the same ID. A
// failure on the way gives None, so a caller cannot tell it from a volume without an order.
EntryOrder EntryOrderOf(const QString& folder)
{
    unsigned long long id = 0;
    if (posix::MountId(posix::Native(folder).constData(), &id) != 0)
        return EntryOrder::None;
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountInfo.open(QIODevice::ReadOnly))
        return EntryOrder::None;
    for (const QByteArray& line : mountInfo.readAll().split('\n')) {
        const std::optional<MountEntry> mount = ParseMountInfoLine(line);
        if (!mount || mount->id != id)
            continue;
        // A FUSE server on a block device names no filesystem: its first
        // sector does.
        const bool unnamed = mount->type == QStringLiteral("fuseblk");
        return OrderOfMount(*mount, unnamed ? BootSector(mount->source) : QByteArray());
    }
    return EntryOrder::None;
}

Result<QStringList> ListInVolumeOrder(const QString& folder)
{
    const int fd = posix::OpenDir(posix::Native(folder).constData());
    if (fd < 0)
        return Result<QStringList>::Failure(LastErrno());
    // On success the descriptor belongs to dir, and CloseDir closes both; only when this fails
    // must fd be closed by hand, after its errno is saved.
    DIR* dir = posix::FdOpenDir(fd);
    if (!dir) {
        const int error = LastErrno();
        posix::Close(fd);
        return Result<QStringList>::Failure(error);
    }
    QStringList names;
    // readdir returns null at the end as well as on failure, and only errno tells them apart, so
    // it must be 0 before each call.
    errno = 0;
    while (const dirent* entry = posix::ReadDir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(FileNameFromBytes(name));
        // Handling the name may have set errno, which would make a normal end look like a failure.
        errno = 0;
    }
    // Read before CloseDir, which may change errno. A listing that broke off is dropped whole, as
    // a partial order would mislead.
    const int error = errno;
    posix::CloseDir(dir);
    if (error != 0)
        return Result<QStringList>::Failure(error);
    return names;
}

OpResult RenameEntry(const QString& from, const QString& to)
{
    if (const int error = posix::RenameNoReplace(posix::Native(from), posix::Native(to));
        error != 0)
        return {error};
    return {};
}

} // namespace tallyfold
