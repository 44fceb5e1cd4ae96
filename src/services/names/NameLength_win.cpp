// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/NameLength.h"

namespace tallyfold {

bool FitsOneName(const QString& name)
{
    return name.size() <= kOneNameLimit;
}

} // namespace tallyfold
