// SPDX-License-Identifier: GPL-3.0-or-later
// The mount table as /proc/self/mountinfo gives it: its lines read, and the
// kernel's own filesystems told from volumes.
#pragma once

#include "services/platform/EntryOrder.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tallyfold {

// One line of /proc/self/mountinfo: the mount point (escapes undone), the
// filesystem type, the source and the mount's id; nullopt for a line it
// cannot read.
struct MountEntry
{
    QString root;
    QString type;
    QString source;
    unsigned long long id = 0;
};
std::optional<MountEntry> ParseMountInfoLine(const QByteArray& line);

// Whether a mount of this type at this root is the kernel's own, not a volume.
bool IsPseudoFilesystem(const MountEntry& mount);

// The order a mount keeps its folders' entries in, by its type; bootSector
// is the start of its device, read for a FUSE server that names no type
// ("fuseblk"), empty when unread.
EntryOrder OrderOfMount(const MountEntry& mount, const QByteArray& bootSector);

} // namespace tallyfold
