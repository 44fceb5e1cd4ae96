#include "core/AppState.h"

namespace tallyfold {

AppState& TheAppState()
{
    static AppState state;
    return state;
}

} // namespace tallyfold
