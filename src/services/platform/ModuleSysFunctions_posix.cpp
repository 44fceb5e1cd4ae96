// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ModuleSysFunctions.h"

#include <sys/resource.h>

namespace tallyfold {

void SetOwnPriority(ProcessPriority priority)
{
    // Raising needs CAP_SYS_NICE; without it the process stays as it is.
    ::setpriority(PRIO_PROCESS, 0, priority == ProcessPriority::High ? -10 : 0);
}

} // namespace tallyfold
