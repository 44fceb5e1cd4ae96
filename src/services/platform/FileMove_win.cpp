// SPDX-License-Identifier: GPL-3.0-or-later
// FileMover on Windows: a rename on one volume, a flushed copy across volumes.
#include "services/platform/FileCopy_win.h"
#include "services/platform/FileMove.h"
#include "services/platform/WholeFiles.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

#include <cerrno>

namespace tallyfold {

using win32::Identity;
using win32::Source;

namespace {

// Deletes the source through the handle that copied it. A read-only file
// loses that attribute first, as a move on one volume would not care.
OpResult DeleteThroughHandle(const Source& source)
{
    if (source.before.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = (source.before.info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY) |
                               FILE_ATTRIBUTE_NORMAL;
        ::SetFileInformationByHandle(source.handle.get(), FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return win32::Outcome(::SetFileInformationByHandle(source.handle.get(), FileDispositionInfo,
                                                       &disposition, sizeof disposition));
}

// The move across volumes: copy, flush, publish without replacing, check
// the source, delete it through the handle that read it.
OpResult MoveByCopy(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    Source in;
    if (const OpResult opened = win32::OpenSource(source, true, in); !opened.ok())
        return opened;
    win32::PendingFile out(target);
    if (const OpResult copied = win32::CopyInto(out, in, chunkDone); !copied.ok())
        return copied;
    if (const OpResult published = out.Publish(target, false); !published.ok())
        return published;

    Identity after;
    if (!win32::Identify(in.handle.get(), after) || !after.unchangedSince(in.before)) {
        // The move fails for the changed source, whether or not the copy goes.
        (void)RemoveFile(target);
        return {EBUSY};
    }
    return DeleteThroughHandle(in);
}

} // namespace

struct FileMover::Batch
{
};

FileMover::FileMover(Finished finished)
    : batch_(std::make_unique<Batch>()), finished_(std::move(finished))
{}

FileMover::~FileMover() = default;

void FileMover::Move(int index, const QString& source, const QString& target,
                     const ChunkDone& chunkDone)
{
    // Each file is flushed and published on its own: FlushFileBuffers is per
    // file anyway, and a card's directory order stays the numbered order.
    const DWORD attributes = win32::Attributes(source);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return finished_(index, {LastWin32Errno()});
    if (win32::IsFolderAttributes(attributes))
        return finished_(index, {EISDIR});
    // A link is no chapter: renamed, it would leave the book a link to
    // somewhere else; copied, it would carry what it leads to.
    if (win32::IsLinkPath(source))
        return finished_(index, {ELOOP});
    if (win32::NameTooLong(target))
        return finished_(index, {ENAMETOOLONG});
    if (::MoveFileExW(WidePath(source).c_str(), WidePath(target).c_str(), MOVEFILE_WRITE_THROUGH))
        return finished_(index, {});
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE)
        return finished_(index, {LastWin32Errno()});
    finished_(index, MoveByCopy(source, target, chunkDone));
}

void FileMover::Finish() {}

} // namespace tallyfold
