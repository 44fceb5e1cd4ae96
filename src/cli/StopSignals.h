// SPDX-License-Identifier: GPL-3.0-or-later
// CatchStopSignals: a run from the terminal stops between files, not in one.
#pragma once

namespace tallyfold::cli {

// From now on SIGINT, SIGTERM and SIGHUP (a closed terminal; Ctrl+C,
// Ctrl+Break and closing the console on Windows) ask the run to stop instead
// of ending the program at once. A SIGHUP ignored on entry (nohup) stays so.
void CatchStopSignals();

// The signal that asked to stop (SIGHUP 1, SIGINT 2, SIGTERM 15), 0 while
// none did.
int StopSignal();

} // namespace tallyfold::cli
