// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files on Windows: written through a file of ours, read, flushed,
// removed.
#include "services/platform/FileEnds.h"
#include "services/platform/WholeFiles.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tallyfold {

using win32::kBufferSize;

// Publish flushes every file; a folder's entries cannot be flushed on their own.
OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes, Durability, Rights)
{
    win32::PendingFile out(target);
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

namespace {

// Opens path for reading what it is, shared with every other program (an
// editor may hold the file open): a device or pipe fails with EINVAL, and
// under Links::Refuse a link or junction at the name with ELOOP.
OpResult OpenBounded(const QString& path, Links links, win32::Handle& in, win32::Identity& what)
{
    if (win32::IsFolderAttributes(win32::Attributes(path)))
        return {EISDIR};
    const DWORD flags =
        FILE_FLAG_SEQUENTIAL_SCAN | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    in = win32::Handle(::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, flags, nullptr));
    if (!in.valid())
        return {LastWin32Errno()};
    if (::GetFileType(in.get()) != FILE_TYPE_DISK)
        return {EINVAL};
    if (!win32::Identify(in.get(), what))
        return {LastWin32Errno()};
    if (what.isFolder())
        return {EISDIR};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (links == Links::Refuse && (what.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        ::GetFileInformationByHandleEx(in.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
        IsReparseTagNameSurrogate(tag.ReparseTag))
        return {ELOOP};
    return {};
}

} // namespace

Result<QByteArray> ReadBoundedFile(const QString& path, qint64 limit, Links links)
{
    win32::Handle in;
    win32::Identity what;
    if (const OpResult opened = OpenBounded(path, links, in, what); !opened.ok())
        return Result<QByteArray>::Failure(opened.error);
    // Not read at all: a file this size is none of the kind asked for.
    if (what.size() > limit)
        return Result<QByteArray>::Failure(EFBIG);
    QByteArray bytes;
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), buffer.data(), kBufferSize, &got, nullptr))
            return Result<QByteArray>::Failure(LastWin32Errno());
        if (got == 0)
            return bytes;
        // One that grew past the limit while it was read.
        if (qint64(got) > limit - bytes.size())
            return Result<QByteArray>::Failure(EFBIG);
        bytes.append(buffer.data(), qsizetype(got));
    }
}

namespace {

// One read at offset; 0 at the end, -1 with the errno in error.
qint64 ReadSomeAt(HANDLE in, char* buffer, qint64 size, qint64 offset, int& error)
{
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xffffffff);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    if (::ReadFile(in, buffer, DWORD(std::min<qint64>(size, kBufferSize)), &got, &at))
        return qint64(got);
    if (::GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    error = LastWin32Errno();
    return -1;
}

} // namespace

Result<FileEnds> ReadFileEnds(const QString& path, qint64 probe, const HeadLength& headLength,
                              qint64 tail)
{
    win32::Handle in;
    win32::Identity what;
    if (const OpResult opened = OpenBounded(path, Links::Follow, in, what); !opened.ok())
        return Result<FileEnds>::Failure(opened.error);
    return ReadEnds(what.size(), probe, headLength, tail,
                    [&](char* buffer, qint64 size, qint64 offset, int& error) {
                        return ReadSomeAt(in.get(), buffer, size, offset, error);
                    });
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
