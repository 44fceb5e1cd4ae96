// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayReachable.h"

namespace tallyfold {

// A Windows session always has its desktop to open the window on.
bool DisplayReachable(int, char**)
{
    return true;
}

} // namespace tallyfold
