// The volumes the picker's drive list offers: the mounted real filesystems.
#pragma once

#include <QString>
#include <QStringList>

namespace tallyfold {

struct Drive
{
    QString root;  // "/", "/media/usb"
    QString label; // what the list shows
};

// Ready, real filesystems ("/" first, then by root), without the kernel's
// own (proc, sysfs, cgroup, devpts, …).
QList<Drive> MountedDrives();

// The index in drives of the one that holds path (the longest root that
// prefixes it), or -1.
int DriveOf(const QList<Drive>& drives, const QString& path);

} // namespace tallyfold
