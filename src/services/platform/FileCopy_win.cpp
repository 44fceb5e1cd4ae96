// SPDX-License-Identifier: GPL-3.0-or-later
// FileCopier on Windows: read and write through a file of ours, flushed.
#include "services/platform/FileCopy_win.h"

#include "services/platform/FileCopy.h"
#include "services/platform/WholeFiles.h"
#include "services/platform/Win32Error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace tallyfold {

namespace win32 {

namespace {

constexpr std::int64_t kReportEvery = std::int64_t(64) << 20; // ChunkDone interval

// Copies to in's end, or at most limit bytes when limit is not negative.
OpResult CopyData(HANDLE in, PendingFile& out, std::int64_t limit, const ChunkDone& chunkDone)
{
    std::vector<char> buffer(kBufferSize);
    std::int64_t sinceReport = 0;
    for (std::int64_t left = limit; left != 0;) {
        const DWORD wanted =
            left < 0 ? kBufferSize : DWORD(std::min<std::int64_t>(left, kBufferSize));
        DWORD got = 0;
        if (!::ReadFile(in, buffer.data(), wanted, &got, nullptr))
            return {LastWin32Errno()};
        if (got == 0)
            return {};
        if (const OpResult written = out.Write(buffer.data(), got); !written.ok())
            return written;
        if (left > 0)
            left -= got;
        sinceReport += got;
        if (chunkDone && sinceReport >= kReportEvery) {
            sinceReport = 0;
            chunkDone();
        }
    }
    return {};
}

OpResult WriteBytes(PendingFile& out, const QByteArray& bytes)
{
    return bytes.isEmpty() ? OpResult{} : out.Write(bytes.constData(), DWORD(bytes.size()));
}

// The edit's head, the source's bytes between the replaced ones, its tail.
OpResult CopyEdited(HANDLE in, std::int64_t size, PendingFile& out, const CopyEdit& edit,
                    const ChunkDone& chunkDone)
{
    const std::int64_t kept = size - edit.headReplaced - edit.tailReplaced;
    if (edit.headReplaced < 0 || edit.tailReplaced < 0 || kept < 0)
        return {EINVAL};
    if (const OpResult head = WriteBytes(out, edit.head); !head.ok())
        return head;
    LARGE_INTEGER from{};
    from.QuadPart = edit.headReplaced;
    if (!::SetFilePointerEx(in, from, nullptr, FILE_BEGIN))
        return {LastWin32Errno()};
    if (const OpResult copied = CopyData(in, out, kept, chunkDone); !copied.ok())
        return copied;
    return WriteBytes(out, edit.tail);
}

} // namespace

OpResult CopyInto(PendingFile& out, const Source& source, const ChunkDone& chunkDone,
                  const CopyEdit& edit)
{
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    const OpResult copied =
        edit.empty() ? CopyData(source.handle.get(), out, -1, chunkDone)
                     : CopyEdited(source.handle.get(), source.before.size(), out, edit, chunkDone);
    if (!copied.ok())
        return copied;
    out.KeepWriteTime(source.before);
    return {};
}

} // namespace win32

namespace {

// Publish flushes each file on its own: FlushFileBuffers is per file anyway.
OpResult CopyOne(const QString& source, const QString& target, const ChunkDone& chunkDone,
                 const CopyEdit& edit)
{
    win32::Source in;
    if (const OpResult opened = win32::OpenSource(source, false, in); !opened.ok())
        return opened;
    win32::PendingFile out(target);
    if (const OpResult copied = win32::CopyInto(out, in, chunkDone, edit); !copied.ok())
        return copied;
    // Read to its end: closed first, as a file retagged in place replaces
    // itself, and Windows will not replace a file that is open.
    (void)in.handle.close(); // read only: nothing to report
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
                      const ChunkDone& chunkDone, const CopyEdit& edit)
{
    finished_(index, CopyOne(source, target, chunkDone, edit));
}

void FileCopier::KeepInPlace(int index, const QString& target)
{
    finished_(index, MakeDurable(target));
}

void FileCopier::Finish() {}

} // namespace tallyfold
