// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/KeyedSort.h"
#include "services/listing/SubScanDir.h"
#include "services/names/FileNames.h"

#include <shlwapi.h>
#include <windows.h>

namespace tallyfold {

void SortNaturally(QStringList& names)
{
    // Explorer's own order. (QCollator's sort keys would not do here: Qt
    // compares the system's byte keys as 16-bit units, which puts Cyrillic
    // names before Latin ones.)
    SortByKey(names, ShownFileName, [](const QString& a, const QString& b) {
        return ::StrCmpLogicalW(reinterpret_cast<const wchar_t*>(a.utf16()),
                                reinterpret_cast<const wchar_t*>(b.utf16()));
    });
}

} // namespace tallyfold
