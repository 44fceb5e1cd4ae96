// SPDX-License-Identifier: GPL-3.0-or-later
// SameContent: whether two files hold the same bytes.
#pragma once

#include "services/platform/FileCopy.h"
#include "services/platform/Result.h"

#include <QString>

namespace tallyfold {

// Whether the regular files a and b (links followed) hold the same bytes,
// compared in full; chunkDone is called between chunks of a long compare.
// Fails with the errno of opening or reading either (EINVAL for one that is
// no regular file).
Result<bool> SameContent(const QString& a, const QString& b, const ChunkDone& chunkDone = {});

} // namespace tallyfold
