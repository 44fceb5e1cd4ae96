// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileCompare.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tallyfold {

namespace {

constexpr DWORD kChunk = DWORD(1) << 20;

// Fills buffer from handle as far as the file goes; false on a failed read.
bool ReadChunk(HANDLE handle, std::vector<char>& buffer, DWORD& done)
{
    done = 0;
    while (done < buffer.size()) {
        DWORD got = 0;
        if (!::ReadFile(handle, buffer.data() + done, DWORD(buffer.size()) - done, &got, nullptr))
            return false;
        if (got == 0)
            break;
        done += got;
    }
    return true;
}

} // namespace

Result<bool> SameContent(const QString& a, const QString& b, const ChunkDone& chunkDone)
{
    win32::Source first;
    win32::Source second;
    if (const OpResult opened = win32::OpenSource(a, false, first); !opened.ok())
        return Result<bool>::Failure(opened.error);
    if (const OpResult opened = win32::OpenSource(b, false, second); !opened.ok())
        return Result<bool>::Failure(opened.error);
    if (first.before.size() != second.before.size())
        return false;
    // A small file costs its own bytes, not two chunks to clear: one byte
    // more than it holds, so that its end shows in the first read.
    const DWORD chunk = DWORD(std::min<std::int64_t>(kChunk, first.before.size() + 1));
    std::vector<char> x(chunk);
    std::vector<char> y(chunk);
    for (;;) {
        DWORD gotX = 0;
        DWORD gotY = 0;
        if (!ReadChunk(first.handle.get(), x, gotX) || !ReadChunk(second.handle.get(), y, gotY))
            return Result<bool>::Failure(LastWin32Errno());
        if (gotX != gotY || std::memcmp(x.data(), y.data(), gotX) != 0)
            return false;
        if (gotX < chunk)
            return true;
        if (chunkDone)
            chunkDone();
    }
}

} // namespace tallyfold
