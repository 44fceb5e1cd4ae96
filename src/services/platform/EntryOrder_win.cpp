// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"
#include "services/platform/EntryOrder.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

#include <cerrno>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

// Windows lists FAT and exFAT folders as they stand on the volume.
EntryOrder EntryOrderOf(const QString& folder)
{
    // Access 0 is enough to query the volume and needs no right to read the folder; without
    // FILE_FLAG_BACKUP_SEMANTICS CreateFileW does not open folders.
    const win32::Handle handle(::CreateFileW(
        WidePath(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid())
        return EntryOrder::None;
    wchar_t type[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationByHandleW(handle.get(), nullptr, 0, nullptr, nullptr, nullptr, type,
                                         MAX_PATH))
        return EntryOrder::None;
    const QString name = QString::fromWCharArray(type);
    // Any other name, NTFS for example, gives None; Unlisted is not used here.
    return name == u"FAT"_s || name == u"FAT32"_s || name == u"exFAT"_s ? EntryOrder::Listed
                                                                        : EntryOrder::None;
}

Result<QStringList> ListInVolumeOrder(const QString& folder)
{
    QStringList names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find =
        ::FindFirstFileExW(WidePath(JoinPath(folder, u"*"_s)).c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // A folder normally lists "." and "..", but the root of a volume has neither, so an empty
        // root reports that no file was found: an empty list, not a failure.
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return Result<QStringList>::Failure(LastWin32Errno());
        return names;
    }
    // The opening call has already filled entry, so the first name is taken before FindNextFileW
    // overwrites it.
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (name != u"."_s && name != u".."_s)
            names.append(name);
    } while (::FindNextFileW(find, &entry));
    // Read before FindClose, which may change the last error. Only ERROR_NO_MORE_FILES means the
    // listing is complete.
    const DWORD ended = ::GetLastError();
    ::FindClose(find);
    if (ended != ERROR_NO_MORE_FILES)
        return Result<QStringList>::Failure(Win32Errno(ended));
    return names;
}

// MOVEFILE_COPY_ALLOWED is left out too, so a file's move to another volume fails instead of
// turning into a copy. With MOVEFILE_WRITE_THROUGH the call returns only once the move is done on
// the disk.
OpResult RenameEntry(const QString& from, const QString& to)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing target fails the rename.
    if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return {LastWin32Errno()};
    return {};
}

} // namespace tallyfold
