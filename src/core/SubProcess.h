// SPDX-License-Identifier: GPL-3.0-or-later
// RunBook: carrying out one book.
#pragma once

#include "core/AppState.h"
#include "core/EventPump.h"
#include "core/Messenger.h"
#include "core/ProgressView.h"
#include "core/RunQuestions.h"

#include <QString>

namespace tallyfold {

struct RunHost
{
    ProgressView& view;
    Messenger& messenger;
    EventPump& pump;
    RunQuestions& questions;
};

struct RunSummary
{
    enum Outcome
    {
        Stopped,     // before anything was touched: space, an unreadable source, a lock
        Declined,    // the user did not want an existing book replaced or resumed
        AllArrived,  // every file is in the book folder
        SomeFailed,  // the completion message named the failures
        Interrupted, // stopped at the user's request; the plan stays for a later run
    };
    Outcome outcome = Stopped;
    int arrived = 0;
    int failed = 0;
};

// Copies (or, with DeleteSource, moves) every source file into the book
// folder under its numbered name, shows the progress, removes an emptied
// source folder after moving, writes the playlist and reports the end.
//
// One run per book at a time (BookLock). The run keeps its plan in the book
// folder from before the first file to the end, so that a run cut short is
// finished by the next run of the same book with the numbers it planned;
// host.questions decides whether to finish it, and whether a book folder
// holding an earlier book may be used.
RunSummary RunBook(AppState& state, const RunHost& host, const QString& bookName,
                   const QString& digitCount, const QString& extension);

// How many entries of an earlier book the folder holds: everything but our
// temporary files and a run's plan.
int EarlierBookEntries(const QString& bookFolder);

// Whether the book folder holds the plan of an interrupted run of sourceDir.
bool HoldsInterruptedRun(const QString& bookFolder, const QString& sourceDir);

} // namespace tallyfold
