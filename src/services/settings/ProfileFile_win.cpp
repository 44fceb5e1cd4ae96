// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/ProfileFile.h"

namespace tallyfold {

bool AnsiProfiles()
{
    return true;
}

} // namespace tallyfold
