// SPDX-License-Identifier: GPL-3.0-or-later
// Filling a file being written with a source's data, as the copy and the
// cross-filesystem move both do.
#pragma once

#include "services/platform/FileCopy.h"
#include "services/platform/PosixFile_posix.h"

namespace tallyfold::posix {

// Fills out from in (size bytes, as measured when it was opened), edited as
// edit says, with the source's times and, with keepMode, its mode. Mode and times are kept where
// the filesystem can hold them: FAT and exFAT refuse them, and the data
// matters more.
OpResult FillPending(PendingFile& out, int in, const FileStatus& source, bool keepMode,
                     const ChunkDone& chunkDone, const CopyEdit& edit = {});

} // namespace tallyfold::posix
