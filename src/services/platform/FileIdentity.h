// SPDX-License-Identifier: GPL-3.0-or-later
// What a file or folder is: whether two paths name one, whether they share a
// mount, and a file's length and stamp.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tallyfold {

// Whether two paths name one existing file or folder (links followed).
bool IsSameFile(const QString& a, const QString& b);

// Whether two existing folders are one: the same file by identity, or, on one
// volume, one that a file made in a shows up in by name. Letter-case-blind
// filesystems (FAT, exFAT, NTFS, case-folding ext4) give one folder several
// spellings, and a FUSE server may give each its own inode; a probe file
// cannot be fooled by either. The probe is one of our temporary files and is
// removed at once.
bool IsSameFolder(const QString& a, const QString& b);

// Whether two existing paths are on one mount (a rename between them moves no
// data; a bind mount of the same filesystem is another mount).
bool OnSameFilesystem(const QString& a, const QString& b);

// The path of an existing file or folder with every link resolved (realpath;
// on Windows the handle's final path); empty when the system cannot say.
QString ResolvedPath(const QString& existing);

// path as the system walks it: its longest existing head resolved
// (ResolvedPath), the names after it as spelt. Two spellings of one folder,
// through a link or /proc/self/root, give one path; the letter case stays.
QString RealPath(const QString& path);

// Whether path names a regular file of this user's itself, not a link, a
// folder or anything else (on Windows, where FAT keeps no owners and a
// file takes its folder's rights, no link, folder or device).
bool IsOwnPlainFile(const QString& path);

// The size in bytes of a regular file (links followed); fails for a missing
// file or a dangling link (ENOENT), a folder (EISDIR) or another kind of file
// (EINVAL).
Result<std::int64_t> FileLength(const QString& path);

// What tells a file from its later self: its size and modification time
// (in nanoseconds on POSIX, in 100-nanosecond steps on Windows).
struct FileStamp
{
    std::int64_t size = 0;
    std::int64_t modified = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file (links followed); fails as FileLength does.
Result<FileStamp> StampOf(const QString& path);

// StampOf of each name (or relative path) inside folder, in order; on POSIX
// through one open of the folder, not a path lookup per name. A link at a
// name is not followed (ELOOP): a listed source swapped for one is no
// chapter.
std::vector<Result<FileStamp>> StampsOf(const QString& folder, const QStringList& names);

} // namespace tallyfold
