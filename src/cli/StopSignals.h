// SPDX-License-Identifier: GPL-3.0-or-later
// CatchStopSignals: a run from the terminal stops between files, not in one.
#pragma once

namespace tallyfold::cli {

// From now on SIGINT and SIGTERM (Ctrl+C, Ctrl+Break and closing the console
// on Windows) ask the run to stop instead of ending the program at once.
void CatchStopSignals();

// The signal that asked to stop (SIGINT 2, SIGTERM 15), 0 while none did.
int StopSignal();

} // namespace tallyfold::cli
