// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileNames.h"
#include "services/SubScanDir.h"

#include <algorithm>
#include <shlwapi.h>
#include <windows.h>

namespace tallyfold {

void SortNaturally(QStringList& names)
{
    // Explorer's own order. (QCollator's sort keys would not do here: Qt
    // compares the system's byte keys as 16-bit units, which puts Cyrillic
    // names before Latin ones.)
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QString shownA = ShownFileName(a);
        const QString shownB = ShownFileName(b);
        const int order = ::StrCmpLogicalW(reinterpret_cast<const wchar_t*>(shownA.utf16()),
                                           reinterpret_cast<const wchar_t*>(shownB.utf16()));
        return order != 0 ? order < 0 : a < b;
    });
}

} // namespace tallyfold
