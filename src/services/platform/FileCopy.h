// SPDX-License-Identifier: GPL-3.0-or-later
// CopyFileReplacing: a whole-file copy whose target never holds a partial file.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <functional>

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

} // namespace tallyfold
