// SPDX-License-Identifier: GPL-3.0-or-later
// FreeDiskBytes and VolumeRoot: the free space of the volume that holds a folder.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tallyfold {

// Bytes available to this user on the filesystem of folder (or of its nearest
// existing parent). Fails with the errno when the volume cannot be asked, and
// with EOPNOTSUPP when it reports no size at all (some FUSE ones): it then
// tells nothing of its room either.
Result<std::uint64_t> FreeDiskBytes(const QString& folder);

// The allocation unit (cluster) of that filesystem in bytes: every file
// takes a whole number of them, however short. Fails as FreeDiskBytes does.
Result<std::uint64_t> AllocationUnit(const QString& folder);

// The room count files of these sizes take on a volume with this allocation
// unit, a folder for them and a playlist beside them: each rounded up to
// whole units.
std::uint64_t RoomFor(const std::vector<std::int64_t>& sizes, std::uint64_t unit);

// The folder itself when it exists, else its nearest existing parent: a
// folder that will be made later is measured on the volume it will be on.
QString NearestExistingFolder(const QString& folder);

// The root of the volume that holds path, for messages ("/", "/media/usb", "E:\").
QString VolumeRoot(const QString& path);

} // namespace tallyfold
