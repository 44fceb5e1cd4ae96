// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/FolderListing.h"
#include "services/paths/PathForm.h"
#include "services/platform/FileOps.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"

#include <windows.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

Result<QStringList> ListRegularFiles(const QString& folder)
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
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if ((entry.dwFileAttributes & kLeftOut) == 0 && !IsTemporaryName(name))
            names.append(name);
    } while (::FindNextFileW(find, &entry));
    const DWORD ended = ::GetLastError();
    ::FindClose(find);
    if (ended != ERROR_NO_MORE_FILES)
        return Listing::Failure(Win32Errno(ended));
    return names;
}

} // namespace tallyfold
