// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files on Windows: written through a file of ours, read, flushed,
// removed.
#include "services/platform/WholeFiles.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

#include <algorithm>
#include <vector>

namespace tallyfold {

using win32::kBufferSize;

// Publish flushes every file; a folder's entries cannot be flushed on their own.
OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes, Durability, Rights)
{
    win32::PendingFile out(win32::FolderOf(target));
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    for (qsizetype done = 0; done < bytes.size();) {
        const DWORD part = DWORD(std::min<qsizetype>(bytes.size() - done, kBufferSize));
        if (const OpResult written = out.Write(bytes.constData() + done, part); !written.ok())
            return written;
        done += part;
    }
    return out.Publish(target, true);
}

Result<QByteArray> ReadFileBytes(const QString& path)
{
    win32::Source in;
    if (const OpResult opened = win32::OpenSource(path, false, in); !opened.ok())
        return Result<QByteArray>::Failure(opened.error);
    QByteArray bytes;
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in.handle.get(), buffer.data(), kBufferSize, &got, nullptr))
            return Result<QByteArray>::Failure(LastWin32Errno());
        if (got == 0)
            return bytes;
        bytes.append(buffer.data(), qsizetype(got));
    }
}

OpResult MakeDurable(const QString& path)
{
    const win32::Handle file(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return {LastWin32Errno()};
    return win32::Outcome(::FlushFileBuffers(file.get()));
}

OpResult RemoveFile(const QString& path)
{
    return win32::Outcome(::DeleteFileW(WidePath(path).c_str()));
}

} // namespace tallyfold
