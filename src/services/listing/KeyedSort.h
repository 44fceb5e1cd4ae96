// SPDX-License-Identifier: GPL-3.0-or-later
// SortByKey: sorts names by a key made once per name.
#pragma once

#include <QStringList>
#include <algorithm>
#include <vector>

namespace tallyfold {

// Sorts names by makeKey(name), compared with compare (negative, zero or
// positive, as strcmp); equal keys go by the raw name. Each key is made once,
// not once per comparison: on a folder of thousands of files that is most
// of the cost.
template <typename MakeKey, typename Compare>
void SortByKey(QStringList& names, MakeKey makeKey, Compare compare)
{
    using Key = decltype(makeKey(names.front()));
    struct Keyed
    {
        Key key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString& name : names)
        keyed.push_back({makeKey(name), name});
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const int order = compare(a.key, b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = keyed[size_t(i)].name;
}

} // namespace tallyfold
