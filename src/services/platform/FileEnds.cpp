// SPDX-License-Identifier: GPL-3.0-or-later
// ReadEnds: a file's two ends, read through the system's own reads.
#include "services/platform/FileEnds.h"

#include <algorithm>

namespace tallyfold {

Result<FileEnds> ReadEnds(qint64 size, qint64 probe, const HeadLength& headLength, qint64 tail,
                          const ReadAtOffset& readAt)
{
    FileEnds ends;
    ends.size = size;
    Result<QByteArray> first = readAt(0, std::min(probe, size));
    if (!first.ok())
        return Result<FileEnds>::Failure(first.error);
    ends.head = std::move(first.value);
    const qint64 wanted = std::min(headLength(ends.head), size);
    if (wanted > ends.head.size()) {
        Result<QByteArray> rest = readAt(ends.head.size(), wanted - ends.head.size());
        if (!rest.ok())
            return Result<FileEnds>::Failure(rest.error);
        ends.head += rest.value;
    }
    const qint64 last = std::min(tail, size);
    Result<QByteArray> end = readAt(size - last, last);
    if (!end.ok())
        return Result<FileEnds>::Failure(end.error);
    ends.tail = std::move(end.value);
    return ends;
}

} // namespace tallyfold
