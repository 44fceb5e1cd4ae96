// SPDX-License-Identifier: GPL-3.0-or-later
// The volumes the picker's drive list offers: the mounted real filesystems.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tallyfold {

struct Drive
{
    QString root;  // "/", "/media/usb", "E:\"
    QString label; // what the list shows
};

// Ready, real filesystems ("/" first, then by root), without the kernel's
// own (proc, sysfs, cgroup, devpts, …). Never blocks on a volume that does
// not answer: each is asked in parallel, off the calling thread, and one that
// has not answered within kReadyTimeoutMs is left out.
QList<Drive> MountedDrives();

inline constexpr int kReadyTimeoutMs = 200;

// Asks every root at once, each on a thread of its own, what ask says of it
// (nullopt: not ready); a root that has not answered within kReadyTimeoutMs
// gets nullopt. A volume that hangs (a stalled network or FUSE mount, a
// drive without its disc) keeps its thread blocked in the system, so the
// threads are detached and a late answer is dropped. A root is never asked
// twice at once: while its earlier question is under way (from this call or
// an earlier one) it gets nullopt at once, so a stalled volume holds one
// thread however often the list is made.
using VolumeQuestion = std::function<std::optional<QString>(const QString& root)>;
std::vector<std::optional<QString>> AskEachWithin(const QStringList& roots,
                                                  const VolumeQuestion& ask);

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

// The list's line for a volume: its root, and its label when it has one.
QString DriveCaption(const QString& root, const QString& label);

// The index in drives of the one that holds path (the longest root that
// prefixes it), or -1.
int DriveOf(const QList<Drive>& drives, const QString& path);

} // namespace tallyfold
