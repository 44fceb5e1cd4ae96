// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ModuleSysFunctions.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <signal.h>
#include <sys/resource.h>

namespace tallyfold {

void SetOwnPriority(ProcessPriority priority)
{
    // Raising needs CAP_SYS_NICE; without it the process stays as it is.
    ::setpriority(PRIO_PROCESS, 0, priority == ProcessPriority::High ? -10 : 0);
}

void RaiseOpenFileLimit()
{
    struct rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int OpenFilesToSpare()
{
    // The folders, the source, the lock, Qt's own and a margin.
    constexpr rlim_t kMargin = 64;
    struct rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return limit.rlim_cur > kMargin + 1 ? int(std::min<rlim_t>(limit.rlim_cur - kMargin, 1 << 20))
                                        : 1;
}

bool ProcessRunning(qint64 pid)
{
    // 0 and negative ids name process groups, never one process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace tallyfold
