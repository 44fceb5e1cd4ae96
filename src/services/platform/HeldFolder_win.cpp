// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"
#include "services/platform/HeldFolder.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

#include <cerrno>

namespace tallyfold {

struct HeldFolder::Hold
{
    win32::Handle handle;
    win32::Identity opened;
};

HeldFolder::HeldFolder() = default;
HeldFolder::~HeldFolder() = default;
HeldFolder::HeldFolder(HeldFolder&&) noexcept = default;
HeldFolder& HeldFolder::operator=(HeldFolder&&) noexcept = default;

// Trusted is Follow here: FAT and exFAT keep no owners, and NTFS's are the
// folder's permissions to decide.
Result<HeldFolder> HeldFolder::Open(const QString& folder, LastName last, QString*)
{
    // Shared for deleting too: the run removes an emptied source folder it holds.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (last == LastName::NoLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    auto hold = std::make_unique<Hold>();
    hold->handle = win32::Handle(::CreateFileW(
        WidePath(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, flags, nullptr));
    if (!hold->handle.valid())
        return Result<HeldFolder>::Failure(LastWin32Errno());
    if (!win32::Identify(hold->handle.get(), hold->opened))
        return Result<HeldFolder>::Failure(LastWin32Errno());
    // A junction or a link is not followed; another reparse point (a cloud
    // folder) is the folder it stands for.
    if (last == LastName::NoLink && win32::IsLinkHandle(hold->handle.get()))
        return Result<HeldFolder>::Failure(ELOOP);
    if (!hold->opened.isFolder())
        return Result<HeldFolder>::Failure(ENOTDIR);
    HeldFolder held;
    held.hold_ = std::move(hold);
    held.shown_ = folder;
    held.reached_ = folder;
    return held;
}

FolderMark HeldFolder::mark() const
{
    if (!hold_)
        return {};
    const BY_HANDLE_FILE_INFORMATION& info = hold_->opened.info;
    return {info.dwVolumeSerialNumber,
            (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

OpResult HeldFolder::Check() const
{
    if (!hold_)
        return {ENOENT};
    // Another volume at the drive letter, or another folder at the name:
    // the serial and the file index tell.
    win32::Identity named;
    if (!win32::IdentifyPath(shown_, named) || !named.sameFile(hold_->opened))
        return {ENODEV};
    return {};
}

} // namespace tallyfold
