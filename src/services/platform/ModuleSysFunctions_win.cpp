// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ModuleSysFunctions.h"

#include <windows.h>

namespace tallyfold {

void SetOwnPriority(ProcessPriority priority)
{
    ::SetPriorityClass(::GetCurrentProcess(), priority == ProcessPriority::High
                                                  ? HIGH_PRIORITY_CLASS
                                                  : NORMAL_PRIORITY_CLASS);
}

void RaiseOpenFileLimit() {}

int OpenFilesToSpare()
{
    // Each move is flushed and published on its own: nothing waits open.
    return 1 << 20;
}

} // namespace tallyfold
