// SPDX-License-Identifier: GPL-3.0-or-later
// The first phase of a run: everything before the first file.
#pragma once

#include "core/AppState.h"
#include "core/PlanCheck.h"
#include "core/RunFolders.h"
#include "core/RunHost.h"
#include "core/RunJobs.h"
#include "services/platform/BookLock.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tallyfold {

// A run ready for its files: the book locked, its folder there and its plan
// file on the medium.
struct PreparedRun
{
    std::unique_ptr<BookLock> lock;
    RunFolders folders; // every step goes through them
    QString bookFolder; // as shown
    PlanFile plan;
    std::vector<Job> jobs;
    QStringList unplanned; // listed sources an interrupted run did not plan
    QStringList discs;
    bool move = false;
    bool resumed = false;   // an interrupted run's plan file is being finished
    bool replacing = false; // the user let the run replace an earlier book
    // The book folder held entries before this run: a FAT or exFAT card
    // puts the new ones in freed places, so the folder is laid out again.
    bool heldEntries = false;
    PlanShape shape; // the targets' digit count and extension
};

struct Preparation
{
    std::optional<PreparedRun> run;
    RunSummary::Outcome stoppedAs = RunSummary::Stopped; // when there is no run
};

// Takes the book's lock, removes a killed run's temporary files, plans the
// run afresh or takes up an interrupted run's plan file (with the digit
// count and extension it was planned with; a plan file that does not check
// stops the run), refuses a book
// folder that is a source, asks before an earlier book is replaced or an
// interrupted one finished (or, declined, started over), tests the room, makes the book folder and
// writes the plan file. Nothing of the book folder is touched before the
// lock is held; a run that stops says why (but for a declined question)
// and leaves everything as it was.
// earlier: what a look at the book folder before the lock found (FindPlanFile).
Preparation PrepareRun(const AppState& state, const RunHost& host, const QString& bookName,
                       const QString& digitCount, const QString& extension,
                       const FoundPlan& earlier = {});

// Whether the room for the jobs still to do is there; says so when not.
// The room is measured where the data goes: the book folder when it exists
// (it may be a link to another volume), else the result folder.
bool CheckRoom(const AppState& state, const QString& bookFolder, const std::vector<Job>& jobs,
               RunEvents& events);

} // namespace tallyfold
