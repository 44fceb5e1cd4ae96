// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/KeyedSort.h"
#include "services/listing/SubScanDir.h"
#include "services/names/FileNames.h"

#include <QCollator>

namespace tallyfold {

void SortNaturally(QStringList& names)
{
    // The C locale's collator ignores numeric mode; an explicit one honours it.
    QCollator collator{QLocale(QLocale::Russian)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    SortByKey(
        names, [&](const QString& name) { return collator.sortKey(ShownFileName(name)); },
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b); });
}

} // namespace tallyfold
