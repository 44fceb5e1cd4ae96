// SPDX-License-Identifier: GPL-3.0-or-later
// The files of one run: from a fresh listing or from an interrupted run's
// plan file, each with where it stands.
#pragma once

#include "core/AppState.h"
#include "core/PlanFile.h"
#include "services/platform/FileCopy.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tallyfold {

// One planned file of this run and where it stands.
struct Job
{
    enum State
    {
        ToDo,
        InPlace, // arrived in the interrupted run
        Redo,    // what stands at its name is not its source's bytes: written again
        Lost,    // its source is gone, or changed since it was planned
    };
    PlanLine planned;
    State state = ToDo;
    bool sourceLeft = false; // in place after a move whose source is still there
    int error = -1;          // after the run: 0 arrived, else the errno
};

// The plan file of a fresh run: every listed source measured, or the path of
// the first one that cannot be (gone, or no regular file).
struct ListingPlan
{
    PlanFile plan;
    QString unreadable;
};
ListingPlan PlanListedSources(const QString& sourceDir, const QStringList& sources,
                              const QString& digitCount, const QString& extension);

// The listed sources in the order chosen (BookSequence), less those of a disc
// that is this run's book folder: a result folder inside the source folder
// must not feed the book into itself.
QStringList SourcesOutside(const AppState& state, const QString& bookFolder);

// The discs of the plan ("CD1" of "CD1/01.mp3"), in its order.
QStringList DiscsOf(const PlanFile& plan);

// Every line of a fresh plan, to do.
std::vector<Job> FreshJobs(const PlanFile& plan);

// Where each planned file of an interrupted run stands now. A file counts as
// arrived only when its bytes are its source's, compared in full (chunkDone
// between chunks); its size alone proves nothing. One whose source is gone
// (a move let it go once its copy was durable) is taken as it stands.
std::vector<Job> ResumedJobs(const PlanFile& plan, const QString& bookFolder, bool move,
                             const ChunkDone& chunkDone = {});

// The listed sources that no plan line stands for as they are now: new
// ones, and ones changed since their copy arrived.
QStringList Unplanned(const AppState& state, const std::vector<Job>& jobs);

// A planned file's place in its whole book, as its tags are to say it: its
// number and the last planned one's (files added to a finished book go on
// from its numbers).
struct BookPlace
{
    int track = 0;
    int total = 0;
};
BookPlace PlaceInBook(const PlanFile& plan, qsizetype index);

// Whether the file's tags already say it stands at place, as a retagging
// run leaves it.
bool HoldsItsPlace(const QString& path, BookPlace place);

int CountInPlace(const std::vector<Job>& jobs);
int CountArrived(const std::vector<Job>& jobs);

} // namespace tallyfold
