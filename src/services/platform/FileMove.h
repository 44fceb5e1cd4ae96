// SPDX-License-Identifier: GPL-3.0-or-later
// FileMover and MoveFileNoReplace: moves that never replace a target and
// never lose a source.
#pragma once

#include "services/platform/FileCopy.h"
#include "services/platform/Result.h"

#include <QString>
#include <memory>

namespace tallyfold {

// Moves files and never replaces an existing target. A move within one
// filesystem is a rename. Across filesystems the file is copied, and the
// copies are made durable in batches: a source is removed only after its
// copy is durable and published, and only when it is still the file that was
// copied. A source that is a link is not moved (ELOOP): renamed it would
// leave the book a link, copied it would carry what it leads to.
class FileMover
{
public:
    // Told the outcome of each move, possibly only at a later Move or at Finish.
    using Finished = FileDone;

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

} // namespace tallyfold
