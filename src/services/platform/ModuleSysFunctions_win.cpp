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

bool ProcessRunning(qint64 pid)
{
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (process == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // another user's
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

} // namespace tallyfold
