// SPDX-License-Identifier: GPL-3.0-or-later
// The mount table as /proc/self/mountinfo gives it: its lines read, and the
// kernel's own filesystems told from volumes.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tallyfold {

// One line of /proc/self/mountinfo: the mount point (escapes undone), the
// filesystem type and the source; nullopt for a line it cannot read.
struct MountEntry
{
    QString root;
    QString type;
    QString source;
};
std::optional<MountEntry> ParseMountInfoLine(const QByteArray& line);

// Whether a mount of this type at this root is the kernel's own, not a volume.
bool IsPseudoFilesystem(const MountEntry& mount);

} // namespace tallyfold
