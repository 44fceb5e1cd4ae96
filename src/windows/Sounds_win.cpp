// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Sounds.h"

#include <windows.h>

namespace tallyfold {

void Sounds::MessageBeep(int type)
{
    // The message types are the system's own sound types (MB_ICONHAND 16 …
    // MB_ICONASTERISK 64); any other value plays its default sound.
    ::MessageBeep(UINT(type));
}

} // namespace tallyfold
