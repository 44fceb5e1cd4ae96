// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FileNames.h"
#include "services/names/NameLength.h"

namespace tallyfold {

bool FitsOneName(const QString& name)
{
    // A card mounted here takes the name as UTF-8: the limit counts its bytes.
    return FileNameToBytes(name).size() <= kOneNameLimit;
}

} // namespace tallyfold
