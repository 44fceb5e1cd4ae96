// SPDX-License-Identifier: GPL-3.0-or-later
// ReadEnds: the part of ReadFileEnds that both systems share.
#pragma once

#include "services/platform/Result.h"
#include "services/platform/WholeFiles.h"

#include <QByteArray>
#include <functional>

namespace tallyfold {

// One read of an opened file: up to size bytes at offset into buffer; the
// count read (0 at its end), or -1 with the errno in error.
using ReadSome = std::function<qint64(char* buffer, qint64 size, qint64 offset, int& error)>;

// ReadFileEnds once the file is open and its size known.
Result<FileEnds> ReadEnds(qint64 size, qint64 probe, const HeadLength& headLength, qint64 tail,
                          const ReadSome& readSome);

} // namespace tallyfold
