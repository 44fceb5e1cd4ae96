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

// The entries of folder that are folders (wantFolders) or files, hidden and
// system ones and our temporary files left out.
Result<QStringList> ListOfKind(const QString& folder, bool wantFolders)
{
    using Listing = Result<QStringList>;
    QStringList names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find =
        ::FindFirstFileExW(WidePath(JoinPath(folder, u"*"_s)).c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // A drive root without a single entry says "no file", not a failure.
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return Listing::Failure(LastWin32Errno());
        return names;
    }
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool hidden =
            (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
        if (isFolder == wantFolders && !hidden && !IsTemporaryName(name) && name != u"."_s &&
            name != u".."_s)
            names.append(name);
    } while (::FindNextFileW(find, &entry));
    const DWORD ended = ::GetLastError();
    ::FindClose(find);
    if (ended != ERROR_NO_MORE_FILES)
        return Listing::Failure(Win32Errno(ended));
    return names;
}

} // namespace

Result<QStringList> ListRegularFiles(const QString& folder)
{
    return ListOfKind(folder, false);
}

Result<QStringList> ListSubfolders(const QString& folder)
{
    return ListOfKind(folder, true);
}

} // namespace tallyfold
