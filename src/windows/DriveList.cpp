// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/DriveList.h"

#include "services/paths/PathForm.h"
#include "services/platform/Volumes.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

// Turns the ready volumes into lines for a list and finds the line a path belongs to. The longest
// matching root wins: with / and /media/usb listed, /media/usb/a belongs to the second.
QList<Drive> MountedDrives()
{
    QList<Drive> drives;
    for (const Volume& volume : ReadyVolumes())
        drives.append({volume.root, DriveCaption(volume.root, volume.label)});
    return drives;
}

QString DriveCaption(const QString& root, const QString& label)
{
    return label.isEmpty() ? root : root + u"  ["_s + label + u']';
}

int DriveOf(const QList<Drive>& drives, const QString& path)
{
    int best = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString& root = drives[i].root;
        // The separator keeps /media/usb from claiming /media/usb2; a root that already ends with
        // one, such as /, must not get a second.
        const QString prefix = root.endsWith(kPathSeparator) ? root : root + kPathSeparator;
        const bool holds = path == root || path.startsWith(prefix);
        if (holds && (best < 0 || root.size() > drives[best].root.size()))
            best = i;
    }
    return best;
}

} // namespace tallyfold
