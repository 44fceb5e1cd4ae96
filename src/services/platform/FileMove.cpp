// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileMove.h"

namespace tallyfold {

// Runs one move through a local FileMover; Finish comes before the return because a copied move
// may report only then.
OpResult MoveFileNoReplace(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    OpResult outcome;
    FileMover mover([&outcome](int, OpResult result) { outcome = result; });
    mover.Move(0, source, target, chunkDone);
    mover.Finish();
    return outcome;
}

} // namespace tallyfold
