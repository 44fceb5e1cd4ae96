// SPDX-License-Identifier: GPL-3.0-or-later
// Filling a file being written with a source's data, as the copy and the
// move across volumes both do.
#pragma once

#include "services/platform/FileCopy.h"
#include "services/platform/WinFile_win.h"

namespace tallyfold::win32 {

// Fills out with the source's data, edited as edit says, and gives it the
// source's modification time where the filesystem keeps one.
OpResult CopyInto(PendingFile& out, const Source& source, const ChunkDone& chunkDone,
                  const CopyEdit& edit = {});

} // namespace tallyfold::win32
