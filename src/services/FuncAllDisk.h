// SPDX-License-Identifier: GPL-3.0-or-later
// FreeDiskBytes and VolumeRoot: the free space of the volume that holds a folder.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tallyfold {

// Bytes available to this user on the filesystem of folder (or of its nearest
// existing parent); nullopt when it cannot be determined.
std::optional<std::uint64_t> FreeDiskBytes(const QString& folder);

// The folder itself when it exists, else its nearest existing parent: a
// folder that will be made later is measured on the volume it will be on.
QString NearestExistingFolder(const QString& folder);

// The root of the volume that holds path, for messages ("/", "/media/usb", "E:\").
QString VolumeRoot(const QString& path);

} // namespace tallyfold
