// SPDX-License-Identifier: GPL-3.0-or-later
// SetOwnPriority and RaiseOpenFileLimit: what the program's own process may
// do; ProcessRunning: whether another one still runs.
#pragma once

#include <QtGlobal>

namespace tallyfold {

enum class ProcessPriority
{
    Normal,
    High
};

// Sets the priority; a refusal (no privilege) is ignored.
void SetOwnPriority(ProcessPriority priority);

// Lets the process open as many files as the system allows it (the soft
// limit raised to the hard one): a batched move holds one descriptor per
// file until its batch is synced. Windows has no such limit to raise.
void RaiseOpenFileLimit();

// How many files the process may still open, less a margin for everything
// else it opens meanwhile; at least 1.
int OpenFilesToSpare();

// Whether a process of that id runs now, the user's or another's. An id
// that has since been given to another process counts as running.
bool ProcessRunning(qint64 pid);

} // namespace tallyfold
