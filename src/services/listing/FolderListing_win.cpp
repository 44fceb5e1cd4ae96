// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/FolderListing.h"
#include "services/paths/PathForm.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"

#include <windows.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Symbolic links and junctions; other reparse points (a cloud file, a
// deduplicated one) are the files they stand for.
bool IsLink(const WIN32_FIND_DATAW& entry)
{
    // dwReserved0 holds a reparse tag only when the reparse attribute is set, so the attribute is
    // tested first.
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
            entry.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

} // namespace

Result<FolderEntries> ListFolderEntries(const QString& folder)
{
    using Listing = Result<FolderEntries>;
    FolderEntries entries;
    WIN32_FIND_DATAW entry{};
    // The basic level leaves out the short 8.3 names, and the large fetch asks for bigger batches;
    // both save time on a big folder.
    const HANDLE find =
        ::FindFirstFileExW(WidePath(JoinPath(folder, u"*"_s)).c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // A drive root without a single entry says "no file", not a failure.
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return Listing::Failure(LastWin32Errno());
        return entries;
    }
    // The opening call has already filled entry with the first result, so the body runs before
    // FindNextFileW.
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        // A link to a folder carries the directory attribute itself, so its target need not be
        // opened.
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool hidden =
            (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
        // In a do-while, continue goes to the condition, so the search still moves on.
        if (hidden || IsTemporaryName(name) || name == u"."_s || name == u".."_s)
            continue;
        if (IsLink(entry))
            (isFolder ? entries.folderLinks : entries.links).append(name);
        else
            (isFolder ? entries.folders : entries.files).append(name);
    } while (::FindNextFileW(find, &entry));
    // Read before FindClose, which may change the thread's last error.
    const DWORD ended = ::GetLastError();
    ::FindClose(find);
    // FindNextFileW returns zero both at the end and on failure; a listing cut short is dropped
    // whole, not returned as complete.
    if (ended != ERROR_NO_MORE_FILES)
        return Listing::Failure(Win32Errno(ended));
    return entries;
}

} // namespace tallyfold
