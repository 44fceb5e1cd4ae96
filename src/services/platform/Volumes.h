// SPDX-License-Identifier: GPL-3.0-or-later
// ReadyVolumes: the mounted volumes that answer, each asked off the calling
// thread and within a time bound.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tallyfold {

struct Volume
{
    QString root;  // "/", "/media/usb", "E:\"
    QString label; // the volume's own name; empty when it has none
};

// Ready, real filesystems ("/" first, then by root; drive letters in order
// on Windows), without the kernel's own (proc, sysfs, cgroup, devpts, …).
// Never blocks on a volume that does not answer: each is asked in parallel,
// off the calling thread, and one that has not answered within
// kReadyTimeoutMs is left out.
QList<Volume> ReadyVolumes();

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

} // namespace tallyfold
