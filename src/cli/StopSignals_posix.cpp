// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StopSignals.h"

#include <csignal>

namespace tallyfold::cli {

namespace {

volatile std::sig_atomic_t caught = 0;

void Catch(int signal)
{
    caught = signal;
}

} // namespace

void CatchStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = Catch;
    sigemptyset(&action.sa_mask);
    // The calls in progress go on: the file being written is finished.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal stops the run as SIGTERM does, unless the user said
    // it should not (nohup leaves SIGHUP ignored).
    struct sigaction hangup
    {
    };
    if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
}

int StopSignal()
{
    return caught;
}

} // namespace tallyfold::cli
