// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileNames.h"
#include "services/SubScanDir.h"

#include <QCollator>
#include <algorithm>
#include <vector>

namespace tallyfold {

void SortNaturally(QStringList& names)
{
    // The C locale's collator ignores numeric mode; an explicit one honours it.
    QCollator collator{QLocale(QLocale::Russian)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys once per name: comparing through the collator costs far more
    // on a folder of thousands of files.
    struct Keyed
    {
        QCollatorSortKey key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString& name : names)
        keyed.push_back({collator.sortKey(ShownFileName(name)), name});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = keyed[size_t(i)].name;
}

} // namespace tallyfold
