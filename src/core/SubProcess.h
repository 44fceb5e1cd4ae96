// SPDX-License-Identifier: GPL-3.0-or-later
// RunBook: carrying out one book.
#pragma once

#include "core/AppState.h"
#include "core/PlanCheck.h"
#include "core/RunHost.h"

#include <QString>

namespace tallyfold {

// Copies (or, with DeleteSource, moves) every source file into the book
// folder under its numbered name, shows the progress, removes an emptied
// source folder after moving, writes the playlist and reports the end.
//
// One run per book at a time (BookLock). The run keeps its plan file in the
// book folder from before the first file to the end, so that a run cut
// short is finished by the next run of the same book with the numbers it
// planned; host.questions decides whether to finish it, and whether a book
// folder holding an earlier book may be used.
// earlier: what a look at the book folder before the run found
// (FindPlanFile); a plan file unchanged since is not parsed again.
RunSummary RunBook(AppState& state, const RunHost& host, const QString& bookName,
                   const QString& digitCount, const QString& extension,
                   const FoundPlan& earlier = {});

// How many entries of an earlier book the folder holds: everything but our
// temporary files and a run's plan file.
int EarlierBookEntries(const QString& bookFolder);

} // namespace tallyfold
