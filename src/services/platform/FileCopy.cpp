// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileCopy.h"

namespace tallyfold {

// Runs a batch of one whose callback stores the result in outcome. Finish must precede the return,
// since a batched copy may report only then.
OpResult CopyFileReplacing(const QString& source, const QString& target, const ChunkDone& chunkDone,
                           const CopyEdit& edit)
{
    OpResult outcome;
    FileCopier copier([&outcome](int, OpResult result) { outcome = result; });
    copier.Copy(0, source, target, chunkDone, edit);
    copier.Finish();
    return outcome;
}

} // namespace tallyfold
