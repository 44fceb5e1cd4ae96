// SPDX-License-Identifier: GPL-3.0-or-later
// ReadEnds: the part of ReadFileEnds that both systems share.
#pragma once

#include "services/platform/Result.h"
#include "services/platform/WholeFiles.h"

#include <QByteArray>
#include <functional>

namespace tallyfold {

// length bytes of an opened file at offset, fewer where it ends first.
using ReadAtOffset = std::function<Result<QByteArray>(qint64 offset, qint64 length)>;

// ReadFileEnds once the file is open and its size known.
Result<FileEnds> ReadEnds(qint64 size, qint64 probe, const HeadLength& headLength, qint64 tail,
                          const ReadAtOffset& readAt);

} // namespace tallyfold
