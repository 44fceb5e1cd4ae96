// SPDX-License-Identifier: GPL-3.0-or-later
// ReadEnds: a file's two ends, read through the system's own reads.
#include "services/platform/FileEnds.h"

#include <algorithm>

namespace tallyfold {

namespace {

// length bytes at offset, fewer where the file ends first.
Result<QByteArray> ReadAt(const ReadSome& readSome, qint64 offset, qint64 length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        int error = 0;
        // A read may return less than asked, so the next one continues at offset + done.
        const qint64 got = readSome(bytes.data() + done, bytes.size() - done, offset + done, error);
        if (got < 0)
            return Result<QByteArray>::Failure(error);
        if (got == 0)
            break;
        done += qsizetype(got);
    }
    // Drops the uninitialized bytes left when the file ends early.
    bytes.truncate(done);
    return bytes;
}

} // namespace

// Reads the head in up to two steps, since headLength judges from the probe's bytes how many are
// needed. With size 1000, probe 10, a headLength of 300 and tail 128, it reads bytes 0-9, 10-299
// and 872-999.
Result<FileEnds> ReadEnds(qint64 size, qint64 probe, const HeadLength& headLength, qint64 tail,
                          const ReadSome& readSome)
{
    const auto readAt = [&](qint64 offset, qint64 length) {
        return ReadAt(readSome, offset, length);
    };
    FileEnds ends;
    ends.size = size;
    Result<QByteArray> first = readAt(0, std::min(probe, size));
    if (!first.ok())
        return Result<FileEnds>::Failure(first.error);
    ends.head = std::move(first.value);
    const qint64 wanted = std::min(headLength(ends.head), size);
    // An answer shorter than the probe doesn't cut the head.
    if (wanted > ends.head.size()) {
        Result<QByteArray> rest = readAt(ends.head.size(), wanted - ends.head.size());
        if (!rest.ok())
            return Result<FileEnds>::Failure(rest.error);
        ends.head += rest.value;
    }
    // Keeps the offset from going negative: with size 100 and tail 128, the tail is the whole file
    // and overlaps the head.
    const qint64 last = std::min(tail, size);
    Result<QByteArray> end = readAt(size - last, last);
    if (!end.ok())
        return Result<FileEnds>::Failure(end.error);
    ends.tail = std::move(end.value);
    return ends;
}

} // namespace tallyfold
