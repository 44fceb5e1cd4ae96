// Whole-file copy and move, folders and file lengths: the platform's file
// services as the run and the folder picker need them.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tallyfold {

// Success, or the system error number (errno) of the step that failed.
struct OpResult
{
    int error = 0;
    bool ok() const { return error == 0; }
};

// Called between chunks of a long copy, so that a window can repaint.
using ChunkDone = std::function<void()>;

// Copies source over target, replacing it. The data goes to an unnamed (or,
// where the filesystem lacks that, a temporary) file in the target's folder
// that gets the target's name only when complete, so target never holds a
// partial file; nothing is left behind on failure.
// The copy gets the default mode (umask) and the source's modification time.
OpResult CopyFileReplacing(const QString& source, const QString& target,
                           const ChunkDone& chunkDone = {});

// Moves source to target and never replaces an existing target. Across
// filesystems the copy is made durable and published before the source is
// removed, and the source is removed only when it did not change meanwhile.
OpResult MoveFileNoReplace(const QString& source, const QString& target,
                           const ChunkDone& chunkDone = {});

// Makes one folder level.
OpResult MakeFolder(const QString& path);

// Removes a folder only when it is empty.
OpResult RemoveEmptyFolder(const QString& path);

// The size in bytes of a regular file (links followed); nullopt for a
// missing file, a folder or a dangling link.
std::optional<std::int64_t> FileLength(const QString& path);

// Whether two existing paths are on one filesystem (a rename between them
// moves no data).
bool OnSameFilesystem(const QString& a, const QString& b);

// Removes the temporary files that a killed copy or move left in folder.
void RemoveStaleTemporaries(const QString& folder);

// Whether name is one of our temporary files.
bool IsTemporaryName(const QString& name);

} // namespace tallyfold
