// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StopSignals.h"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace tallyfold::cli {

namespace {

// Console control events are kept as a signal number for the run to poll; it is atomic because
// Windows calls the handler on a thread of its own.
std::atomic<int> caught = 0;

BOOL WINAPI Catch(DWORD event)
{
    caught = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    return TRUE;
}

} // namespace

void CatchStopSignals()
{
    ::SetConsoleCtrlHandler(Catch, TRUE);
}

int StopSignal()
{
    return caught;
}

} // namespace tallyfold::cli
