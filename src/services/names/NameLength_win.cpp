// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/NameLength.h"

namespace tallyfold {

bool FitsOneName(const QString& name)
{
    constexpr qsizetype kNameUnits = 255;
    return name.size() <= kNameUnits;
}

} // namespace tallyfold
