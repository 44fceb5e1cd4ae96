// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileNames.h"
#include "services/SubScanDir.h"

#include <algorithm>
#include <shlwapi.h>
#include <vector>
#include <windows.h>

namespace tallyfold {

void SortNaturally(QStringList& names)
{
    // Explorer's own order. (QCollator's sort keys would not do here: Qt
    // compares the system's byte keys as 16-bit units, which puts Cyrillic
    // names before Latin ones.) Each name is made shown once, not per
    // comparison.
    struct Shown
    {
        QString shown;
        QString name;
    };
    std::vector<Shown> entries;
    entries.reserve(size_t(names.size()));
    for (const QString& name : names)
        entries.push_back({ShownFileName(name), name});
    std::sort(entries.begin(), entries.end(), [](const Shown& a, const Shown& b) {
        const int order = ::StrCmpLogicalW(reinterpret_cast<const wchar_t*>(a.shown.utf16()),
                                           reinterpret_cast<const wchar_t*>(b.shown.utf16()));
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = entries[size_t(i)].name;
}

} // namespace tallyfold
