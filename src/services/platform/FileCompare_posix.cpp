// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileCompare.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tallyfold {

namespace {

constexpr size_t kChunk = size_t(1) << 20;

// Fills buffer from fd as far as the file goes; the bytes read, or -1.
ssize_t ReadChunk(int fd, std::vector<char>& buffer)
{
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = posix::Read(fd, buffer.data() + done, buffer.size() - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += size_t(got);
    }
    return ssize_t(done);
}

} // namespace

Result<bool> SameContent(const QString& a, const QString& b, const ChunkDone& chunkDone)
{
    posix::Descriptor first;
    posix::Descriptor second;
    posix::FileStatus firstInfo{};
    posix::FileStatus secondInfo{};
    if (const OpResult opened = posix::OpenRegular(posix::Native(a), first, firstInfo);
        !opened.ok())
        return Result<bool>::Failure(opened.error);
    if (const OpResult opened = posix::OpenRegular(posix::Native(b), second, secondInfo);
        !opened.ok())
        return Result<bool>::Failure(opened.error);
    if (firstInfo.st_size != secondInfo.st_size)
        return false;
    // A small file costs its own bytes, not two chunks to clear: one byte
    // more than it holds, so that its end shows in the first read.
    const size_t chunk = size_t(std::min<off_t>(off_t(kChunk), firstInfo.st_size + 1));
    std::vector<char> x(chunk);
    std::vector<char> y(chunk);
    for (;;) {
        const ssize_t gotX = ReadChunk(first.get(), x);
        const ssize_t gotY = gotX < 0 ? 0 : ReadChunk(second.get(), y);
        if (gotX < 0 || gotY < 0)
            return Result<bool>::Failure(LastErrno());
        if (gotX != gotY || std::memcmp(x.data(), y.data(), size_t(gotX)) != 0)
            return false;
        if (gotX < ssize_t(chunk))
            return true;
        if (chunkDone)
            chunkDone();
    }
}

} // namespace tallyfold
