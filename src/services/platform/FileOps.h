// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file copy and move, folders and file lengths: the platform's file
// services as the run and the folder picker need them.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tallyfold {

// Called between chunks of a long copy, so that a window can repaint.
using ChunkDone = std::function<void()>;

// Copies source over target, replacing it. The data goes to an unnamed (or,
// where the filesystem lacks that, a temporary) file in the target's folder
// that gets the target's name only when complete, so target never holds a
// partial file; nothing is left behind on failure. A source that is a link
// gives its data; one that is no regular file fails at once (EINVAL).
// The copy gets the default mode (umask) and, where the filesystem keeps one,
// the source's modification time.
OpResult CopyFileReplacing(const QString& source, const QString& target,
                           const ChunkDone& chunkDone = {});

enum class Durability
{
    Cached, // as the system writes it back, in its own time
    Synced, // on the medium, with its name, before the call returns
};

// The access rights (POSIX mode) of a file written anew.
enum class Rights
{
    Default, // a new file's, from the umask
    Kept,    // those of the file replaced, when there is one (POSIX only: on
             // Windows a file takes its folder's)
};

// Writes bytes as the whole new content of target, the way a copy is made:
// through a file of ours in target's folder that then replaces target. A
// link standing at target's name is replaced, never followed.
OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes,
                            Durability durability = Durability::Cached,
                            Rights rights = Rights::Default);

// The whole content of a small file (links followed).
Result<QByteArray> ReadFileBytes(const QString& path);

// Makes an existing file's data and its name in its folder durable.
OpResult MakeDurable(const QString& path);

// Moves files and never replaces an existing target. A move within one
// filesystem is a rename. Across filesystems (and for a source that is a
// link, whose data the target gets) the file is copied, and the copies are
// made durable in batches: a source is removed only after its copy is durable
// and published, and only when it is still the file that was copied.
class FileMover
{
public:
    // Told the outcome of each move, possibly only at a later Move or at Finish.
    using Finished = std::function<void(int index, OpResult result)>;

    explicit FileMover(Finished finished);
    ~FileMover(); // finishes what is pending
    FileMover(const FileMover&) = delete;
    FileMover& operator=(const FileMover&) = delete;

    void Move(int index, const QString& source, const QString& target,
              const ChunkDone& chunkDone = {});
    // Completes every pending move; each has been reported when it returns.
    void Finish();

private:
    struct Batch;
    std::unique_ptr<Batch> batch_;
    Finished finished_;
};

// One move on its own, as FileMover makes it.
OpResult MoveFileNoReplace(const QString& source, const QString& target,
                           const ChunkDone& chunkDone = {});

// Whether two paths name one existing file or folder (links followed).
bool IsSameFile(const QString& a, const QString& b);

// Whether two existing folders are one: the same file by identity, or, on one
// volume, one that a file made in a shows up in by name. Letter-case-blind
// filesystems (FAT, exFAT, NTFS, case-folding ext4) give one folder several
// spellings, and a FUSE server may give each its own inode; a probe file
// cannot be fooled by either. The probe is one of our temporary files and is
// removed at once.
bool IsSameFolder(const QString& a, const QString& b);

// Makes one folder level.
OpResult MakeFolder(const QString& path);

// Removes a folder only when it is empty.
OpResult RemoveEmptyFolder(const QString& path);

// Whether path names a folder (links followed), its name taken as the bytes a
// file name carries (a CP1251 name from a Windows archive is found).
bool IsFolder(const QString& path);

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
// through one open of the folder, not a path lookup per name.
std::vector<Result<FileStamp>> StampsOf(const QString& folder, const QStringList& names);

// Whether two existing paths are on one mount (a rename between them moves no
// data; a bind mount of the same filesystem is another mount).
bool OnSameFilesystem(const QString& a, const QString& b);

// Removes one file (a link itself, not what it leads to).
OpResult RemoveFile(const QString& path);

// Only our own temporary files carry this prefix; the dot keeps them out of
// listings on systems where a dot name is hidden.
inline constexpr char kTemporaryPrefix[] = ".tallyfold-tmp-";

// Removes the temporary files that a killed copy or move left in folder.
void RemoveStaleTemporaries(const QString& folder);

// Whether name is one of our temporary files.
bool IsTemporaryName(const QString& name);

} // namespace tallyfold
