// SPDX-License-Identifier: GPL-3.0-or-later
// FileCopier on Windows: read and write through a file of ours, flushed.
#include "services/platform/FileCopy_win.h"

#include "services/platform/FileCopy.h"
#include "services/platform/WholeFiles.h"
#include "services/platform/Win32Error.h"

#include <cstdint>
#include <vector>

namespace tallyfold {

namespace win32 {

namespace {

constexpr std::int64_t kReportEvery = std::int64_t(64) << 20; // ChunkDone interval

OpResult CopyData(HANDLE in, PendingFile& out, const ChunkDone& chunkDone)
{
    std::vector<char> buffer(kBufferSize);
    std::int64_t sinceReport = 0;
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in, buffer.data(), kBufferSize, &got, nullptr))
            return {LastWin32Errno()};
        if (got == 0)
            return {};
        if (const OpResult written = out.Write(buffer.data(), got); !written.ok())
            return written;
        sinceReport += got;
        if (chunkDone && sinceReport >= kReportEvery) {
            sinceReport = 0;
            chunkDone();
        }
    }
}

} // namespace

OpResult CopyInto(PendingFile& out, const Source& source, const ChunkDone& chunkDone)
{
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    if (const OpResult copied = CopyData(source.handle.get(), out, chunkDone); !copied.ok())
        return copied;
    out.KeepWriteTime(source.before);
    return {};
}

} // namespace win32

namespace {

// Publish flushes each file on its own: FlushFileBuffers is per file anyway.
OpResult CopyOne(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    win32::Source in;
    if (const OpResult opened = win32::OpenSource(source, false, in); !opened.ok())
        return opened;
    win32::PendingFile out(target);
    if (const OpResult copied = win32::CopyInto(out, in, chunkDone); !copied.ok())
        return copied;
    return out.Publish(target, true);
}

} // namespace

struct FileCopier::Batch
{
};

FileCopier::FileCopier(FileDone finished)
    : batch_(std::make_unique<Batch>()), finished_(std::move(finished))
{}

FileCopier::~FileCopier() = default;

void FileCopier::Copy(int index, const QString& source, const QString& target,
                      const ChunkDone& chunkDone)
{
    finished_(index, CopyOne(source, target, chunkDone));
}

void FileCopier::KeepInPlace(int index, const QString& target)
{
    finished_(index, MakeDurable(target));
}

void FileCopier::Finish() {}

} // namespace tallyfold
