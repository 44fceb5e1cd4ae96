// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppState.h"

namespace tallyfold {

AppState& TheAppState()
{
    static AppState state;
    return state;
}

} // namespace tallyfold
