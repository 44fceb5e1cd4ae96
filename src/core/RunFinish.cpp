// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunFinish.h"

#include "core/BookNaming.h"
#include "core/Playlist.h"
#include "core/RunTexts.h"
#include "services/platform/Folders.h"
#include "services/platform/WholeFiles.h"

#include <algorithm>

namespace tallyfold {

namespace {

void RemoveEmptiedFolders(const AppState& state, const PreparedRun& run)
{
    // Each disc only when emptied (a cover image keeps its folder), then the
    // source folder.
    for (const QString& disc : run.discs)
        (void)RemoveEmptyFolder(state.SourceDir + disc); // not empty: it stays, as it should
    (void)RemoveEmptyFolder(state.SourceDir);
}

texts::Shortfall ShortfallOf(const PreparedRun& run, int arrived, const QString& playlistName,
                             const OpResult& playlist)
{
    texts::Shortfall shortfall;
    shortfall.arrived = arrived;
    shortfall.planned = int(run.jobs.size());
    const auto first = std::find_if(run.jobs.begin(), run.jobs.end(),
                                    [](const Job& job) { return job.error != 0; });
    if (first != run.jobs.end()) {
        shortfall.firstFailed = first->planned.source;
        shortfall.firstError = first->error;
    }
    shortfall.unplanned = run.unplanned;
    shortfall.playlistName = playlistName;
    shortfall.playlistError = playlist.ok() ? 0 : playlist.error;
    return shortfall;
}

} // namespace

RunSummary FinishRun(const AppState& state, const RunHost& host, const PreparedRun& run,
                     const QString& bookName, const QString& extension)
{
    if (run.move)
        RemoveEmptiedFolders(state, run);

    QStringList arrived;
    for (const Job& job : run.jobs) {
        if (job.error == 0)
            arrived.append(job.planned.target);
    }
    RunSummary summary{RunSummary::SomeFailed, int(arrived.size()),
                       int(run.jobs.size() - size_t(arrived.size()))};

    host.events.PlaylistStarting();
    const OpResult playlist = WritePlaylist(state, bookName, arrived);
    // A file that failed (its copy perhaps not on the card) is the rerun's to finish.
    if (playlist.ok() && summary.failed == 0)
        (void)RemoveFile(PlanFilePath(run.bookFolder)); // one left is finished by a rerun

    if (summary.failed == 0 && run.unplanned.isEmpty() && playlist.ok()) {
        summary.outcome = RunSummary::AllArrived;
        host.events.Tell(Severity::Information, texts::AllArrived(int(run.jobs.size()), extension));
    } else {
        host.events.Tell(
            Severity::Error,
            texts::Incomplete(ShortfallOf(run, summary.arrived, PlaylistName(bookName), playlist),
                              extension));
    }
    return summary;
}

RunSummary EndInterrupted(const RunHost& host, const PreparedRun& run, const QString& extension)
{
    const int arrived = CountArrived(run.jobs);
    const int planned = int(run.jobs.size());
    host.events.Tell(Severity::Error, texts::Interrupted(arrived, planned, extension));
    return {RunSummary::Interrupted, arrived, planned - arrived};
}

} // namespace tallyfold
