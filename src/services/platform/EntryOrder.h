// SPDX-License-Identifier: GPL-3.0-or-later
// EntryOrder: the order a folder's entries stand in on their volume (what a
// simple player plays), and the renames that lay them out again.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <QStringList>

namespace tallyfold {

enum class EntryOrder
{
    // The volume keeps no order a player goes by (ext4, tmpfs, NTFS), or
    // cannot say what it is.
    None,
    // FAT or exFAT, and its listing reads the entries as they stand on it.
    Listed,
    // FAT or exFAT whose driver lists from its own memory until the next
    // mount (exfat-fuse): the order on the volume cannot be read back.
    Unlisted,
};

// The order kept by the volume that holds folder, told by the mount's
// filesystem type (by the kernel or a FUSE server alike).
EntryOrder EntryOrderOf(const QString& folder);

// Every entry of folder but "." and "..", in the order the volume's own
// listing gives them (readdir; FindFirstFile on Windows).
Result<QStringList> ListInVolumeOrder(const QString& folder);

// Renames from to to, both on one volume, never replacing what is at to
// (EEXIST). No data is copied.
OpResult RenameEntry(const QString& from, const QString& to);

} // namespace tallyfold
