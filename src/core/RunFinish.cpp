// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunFinish.h"

#include "core/BookNaming.h"
#include "core/CardOrder.h"
#include "core/PlanCheck.h"
#include "core/Playlist.h"
#include "core/RunTexts.h"
#include "services/paths/PathForm.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// What a replace did to the earlier book's folder.
struct EarlierBook
{
    int removed = 0;  // its numbered files that this book did not overwrite
    QStringList kept; // everything else that is not this run's
};

// A replace leaves nothing of the earlier book: its numbered files that
// this book did not overwrite go. What else the folder holds stays, named.
EarlierBook RemoveEarlierBook(const PreparedRun& run, const QString& bookName,
                              QList<texts::FailedPath>& left)
{
    QSet<QString> ours{QString::fromLatin1(kPlanFileName), PlaylistName(bookName)};
    for (const Job& job : run.jobs)
        ours.insert(job.planned.target);
    EarlierBook earlier;
    const QFileInfoList entries =
        QDir(run.folders.InBook())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        int number = 0;
        if (ours.contains(name) || IsTemporaryName(name))
            continue;
        if (!entry.isFile() || entry.isSymLink() || !NumberedNameShape(name, number)) {
            earlier.kept.append(name);
            continue;
        }
        if (const OpResult gone = RemoveFile(run.folders.InBook(name)); gone.ok())
            ++earlier.removed;
        else
            left.append({JoinPath(run.bookFolder, name), gone.error, {}});
    }
    return earlier;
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

// The book folder laid out again on a card when it held entries before the
// run: its chapters in numbered order, then the playlist when it is inside,
// as a fresh book stands.
LaidOut LayOutAgain(const AppState& state, const PreparedRun& run, const QString& bookName,
                    const QStringList& arrived, const OpResult& playlist)
{
    if (!run.heldEntries)
        return {};
    QStringList names = arrived;
    if (state.Options.PlayInside == 1 && playlist.ok())
        names.append(PlaylistName(bookName));
    return LayOutBook(run.folders, run.bookFolder, bookName, names);
}

// What the completion message says of the order on the card.
QString OrderLine(const LaidOut& laid)
{
    switch (laid.outcome) {
    case LaidOut::Repaired:
        return u"\r\n"_s + texts::OrderRepaired();
    case LaidOut::Failed:
        return u"\r\n"_s + texts::OrderNotRepaired(laid.failed.path, laid.failed.error);
    case LaidOut::NotNeeded:
        break;
    }
    return {};
}

} // namespace

RunSummary FinishRun(const AppState& state, const RunHost& host, PreparedRun& run,
                     const QString& bookName)
{
    const QString& extension = run.shape.extension;
    QStringList arrived;
    for (const Job& job : run.jobs) {
        if (job.error == 0)
            arrived.append(job.planned.target);
    }
    RunSummary summary{RunSummary::SomeFailed, int(arrived.size()),
                       int(run.jobs.size() - size_t(arrived.size()))};

    // Each step can be finished by running the book again: the playlist
    // first, then the emptied folders, the plan file last, and only when no
    // file is left to retry.
    host.events.PlaylistStarting();
    const OpResult playlist = WritePlaylist(state, bookName, arrived, run.folders);
    QList<texts::FailedPath> left;
    if (run.move)
        left = run.folders.RemoveEmptiedSources(run.discs);
    const EarlierBook earlier =
        run.replacing ? RemoveEarlierBook(run, bookName, left) : EarlierBook{};
    // Before the plan goes: files left beside the book keep it for a rerun.
    const LaidOut laid = LayOutAgain(state, run, bookName, arrived, playlist);
    const bool planKept = summary.failed > 0 || !playlist.ok() || laid.stranded;
    if (!planKept) {
        if (const OpResult removed = RemoveFile(PlanFilePath(run.folders.InBook())); !removed.ok())
            left.append({PlanFilePath(run.bookFolder), removed.error, {}});
    }

    if (summary.failed == 0 && run.unplanned.isEmpty() && playlist.ok() && left.isEmpty() &&
        !laid.stranded) {
        summary.outcome = RunSummary::AllArrived;
        QString text = texts::AllArrived(int(run.jobs.size()), extension);
        if (earlier.removed > 0)
            text += u"\r\n"_s + texts::EarlierFilesRemoved(earlier.removed);
        if (!earlier.kept.isEmpty())
            text += u"\r\n"_s + texts::KeptInBookFolder(earlier.kept);
        // The files are all there, but a player would play them out of order.
        const Severity severity =
            laid.outcome == LaidOut::Failed ? Severity::Error : Severity::Information;
        host.events.Tell(severity, text + OrderLine(laid));
        return summary;
    }
    texts::Shortfall shortfall =
        ShortfallOf(run, summary.arrived, PlaylistName(bookName), playlist);
    shortfall.notRemoved = left;
    shortfall.earlierRemoved = earlier.removed;
    shortfall.keptInBook = earlier.kept;
    shortfall.retry = planKept;
    host.events.Tell(Severity::Error, texts::Incomplete(shortfall, extension) + OrderLine(laid));
    return summary;
}

RunSummary EndInterrupted(const RunHost& host, const PreparedRun& run)
{
    const QString& extension = run.shape.extension;
    const int arrived = CountArrived(run.jobs);
    const int planned = int(run.jobs.size());
    host.events.Tell(Severity::Stopped,
                     texts::Interrupted(arrived, planned, extension, host.events.HowToRerun()));
    return {RunSummary::Interrupted, arrived, planned - arrived};
}

} // namespace tallyfold
