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

} // namespace tallyfold
