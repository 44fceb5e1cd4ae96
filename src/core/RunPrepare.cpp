// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunPrepare.h"

#include "core/BookNaming.h"
#include "core/CardOrder.h"
#include "core/Playlist.h"
#include "core/RunTexts.h"
#include "core/SubProcess.h"
#include "core/TagOrder.h"
#include "services/paths/PathForm.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/Folders.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/platform/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>

namespace tallyfold {

namespace {

void Refuse(RunEvents& events, const QString& text)
{
    events.Tell(Severity::Error, text);
}

// Numbering the files in place would overwrite sources not yet read: a
// book folder that is a source is refused (said).
bool OutsideTheSources(const AppState& state, RunEvents& events, const PreparedRun& run)
{
    if (!run.plan.files.isEmpty() && !IsSameFolder(run.bookFolder, state.SourceDir) &&
        std::none_of(run.discs.begin(), run.discs.end(), [&](const QString& disc) {
            return IsSameFolder(state.SourceDir + disc, run.bookFolder);
        }))
        return true;
    Refuse(events, texts::BookFolderIsSource(run.bookFolder));
    return false;
}

// A fresh plan of the listed sources; false when one cannot be measured (said).
bool PlanAfresh(const AppState& state, RunEvents& events, const QString& digitCount,
                const QString& extension, PreparedRun& run)
{
    ListingPlan listed = PlanListedSources(state.SourceDir, SourcesOutside(state, run.bookFolder),
                                           digitCount, extension);
    if (!listed.unreadable.isEmpty()) {
        Refuse(events, texts::SourceUnreadable(listed.unreadable));
        return false;
    }
    run.plan = std::move(listed.plan);
    run.plan.retag = state.Options.Retag == 1;
    run.shape = {digitCount.toInt(), extension};
    run.jobs = FreshJobs(run.plan);
    run.unplanned.clear();
    run.discs = DiscsOf(run.plan);
    return true;
}

// The jobs of this run: an interrupted run of the same source folder is
// finished with its numbers, else the listing is planned afresh. False when
// the book folder's plan file is none of ours or a source cannot be
// measured (said).
bool PlanJobs(const AppState& state, const RunHost& host, const QString& bookName,
              const QString& digitCount, const QString& extension, const FoundPlan& earlier,
              PreparedRun& run)
{
    // Comparing a big book's copies takes a while: the window goes on painting.
    const ChunkDone pump = [&host] { host.pump.PumpEvents(); };
    FoundPlan found = FindPlanFile(run.folders.InBook(), state.SourceDir, earlier);
    run.resumed = found.kind == FoundPlan::Ours;
    switch (found.kind) {
    case FoundPlan::Damaged:
        Refuse(host.events, texts::PlanDamaged(bookName, PlanFilePath(run.bookFolder)));
        return false;
    case FoundPlan::Ours:
        run.plan = std::move(found.plan);
        run.shape = found.shape;
        run.appending = found.earlierFiles > 0;
        run.earlierFiles = found.earlierFiles;
        run.jobs = ResumedJobs(run.plan, run.folders.InBook(), run.move, pump);
        run.unplanned = Unplanned(state, run.jobs);
        break;
    case FoundPlan::None:
        return PlanAfresh(state, host.events, digitCount, extension, run);
    }
    run.discs = DiscsOf(run.plan);
    return true;
}

// The order a resumed plan keeps when it is not the one chosen now (true:
// by tags), else none: the plan's sources stand as they were planned.
std::optional<bool> PlansOtherOrder(const AppState& state, const PlanFile& plan)
{
    QStringList planned;
    planned.reserve(plan.files.size());
    for (const PlanLine& file : plan.files)
        planned.append(file.source);
    if (FollowsOrder(planned, InSequence(state.SourceFiles, BookSequence(state))))
        return std::nullopt;
    return state.Options.TagOrder != 1;
}

// Starting over removes what the interrupted run wrote: only while every
// planned source is still there as planned, so that no chapter in the book
// folder is the last copy of its file (a move's arrived ones are), and
// only for a copy, as a move replaces nothing. A run that adds to a book is
// not started over either: the book's own chapters may be the last copies.
// Empty when it may; else why the book can only be continued.
QString WhyOnlyContinued(const PreparedRun& run, const QString& bookName)
{
    if (run.move)
        return texts::OnlyContinuedAfterMove(bookName);
    if (run.appending)
        return texts::OnlyContinuedWhileAdding(bookName);
    const auto changed = std::find_if(run.jobs.begin(), run.jobs.end(), [&](const Job& job) {
        const Result<FileStamp> now = StampOf(run.plan.sourceDir + job.planned.source);
        return !now.ok() || now.value != job.planned.stamp;
    });
    return changed == run.jobs.end()
               ? QString()
               : texts::OnlyContinuedSourceChanged(bookName, changed->planned.source);
}

// Whether the run may take up what the book folder holds: an interrupted
// run of ours if the user wants it finished or, when safe, written afresh
// over it; a finished book if the user wants the files added after it; an
// earlier book if the user lets a copy replace its files; a move replaces nothing, so
// it is refused (said) into a folder that holds files.
std::optional<RunSummary::Outcome> NotAgreed(const AppState& state, const RunHost& host,
                                             const QString& bookName, PreparedRun& run)
{
    const int entries = EarlierBookEntries(run.folders.InBook());
    run.heldEntries = entries > 0;
    if (run.resumed) {
        if (host.questions.Resume(bookName, CountInPlace(run.jobs), int(run.jobs.size())))
            return std::nullopt;
        // A "Нет" that does nothing would look like a key that went astray.
        if (const QString why = WhyOnlyContinued(run, bookName); !why.isEmpty()) {
            host.events.Tell(Severity::Information, why);
            return RunSummary::Declined;
        }
        if (!host.questions.StartOver(bookName, entries))
            return RunSummary::Declined;
        // Planned afresh by the caller; what the run wrote goes as a replace's would.
        run.resumed = false;
        run.replacing = true;
        return std::nullopt;
    }
    if (entries == 0)
        return std::nullopt;
    QString missing;
    const std::optional<FinishedBook> book =
        FindFinishedBook(state, bookName, ReachedPlaylistPath(state, bookName, run.folders),
                         run.folders.InBook(), &missing);
    // A chapter deleted from the card: the user is told why no adding is
    // offered before anything else is asked.
    if (!missing.isEmpty())
        host.events.Tell(Severity::Information, texts::BookIncomplete(bookName, missing));
    if (book && host.questions.AppendFiles(bookName, book->files)) {
        run.appending = true;
        run.earlierFiles = book->files;
        run.shape = book->shape;
        return std::nullopt;
    }
    if (run.move) {
        Refuse(host.events, texts::MoveReplacesNothing(bookName, entries));
        return RunSummary::Stopped;
    }
    if (!host.questions.ReplaceFiles(bookName, entries))
        return RunSummary::Declined;
    run.replacing = true;
    return std::nullopt;
}

// The fresh plan numbered on after the finished book's files, in its digit
// count and extension; false when the numbers run past its digit count (said).
bool NumberAfterTheBook(RunEvents& events, const QString& bookName, PreparedRun& run)
{
    const qsizetype added = run.plan.files.size();
    if (!NumbersFit(run.earlierFiles + added, run.shape.digits)) {
        Refuse(events, texts::BookFull(bookName, int(added), run.shape.digits));
        return false;
    }
    for (qsizetype i = 0; i < added; ++i)
        run.plan.files[i].target = NumberedName(std::int32_t(run.earlierFiles + i + 1),
                                                run.shape.digits, run.shape.extension);
    run.jobs = FreshJobs(run.plan);
    return true;
}

// The book folder made when missing and, for a fresh run, the plan file
// written into it: on the medium before the first file, so that a run cut
// short at any point can be finished.
bool ReadyBookFolder(RunEvents& events, const QString& bookName, PreparedRun& run)
{
    // Without its folder no file can arrive: one message that says why,
    // rather than every file failing unexplained.
    if (!run.folders.BookHeld()) {
        const OpResult made = MakeFolder(run.folders.InResult(bookName));
        texts::FailedPath refused;
        if (!made.ok() && made.error != EEXIST) {
            Refuse(events, texts::BookFolderNotMade(run.bookFolder, made.error));
            return false;
        }
        if (const OpResult held = run.folders.HoldBook(refused); !held.ok()) {
            // Something else at the name says why better than what it is not.
            Refuse(events, made.ok()
                               ? texts::FolderNotOpened(refused.path, held.error, refused.owner)
                               : texts::BookFolderNotMade(run.bookFolder, made.error));
            return false;
        }
    }
    if (run.resumed)
        return true;
    if (const OpResult written = WritePlanFile(run.folders.InBook(), run.plan); !written.ok()) {
        Refuse(events, texts::PlanNotWritten(run.bookFolder, written.error));
        return false;
    }
    return true;
}

} // namespace

namespace {

// What retagging adds to a file at most: a new tag's header, the track
// frame and TagLib's padding.
constexpr std::int64_t kRetagGrowth = 4096;

} // namespace

bool CheckRoom(const AppState& state, const QString& bookFolder, const std::vector<Job>& jobs,
               bool retag, RunEvents& events)
{
    const QString written =
        FolderExists(WithTrailingSeparator(bookFolder)) ? bookFolder : state.ResultDir;
    // A move within one filesystem writes no data.
    const bool renameOnly =
        state.Options.DeleteSource == 1 && OnSameFilesystem(state.SourceDir, written);
    const bool rooted = IsRootedPath(state.ResultDir);
    if (rooted && renameOnly && !retag)
        return true; // nothing to measure: a filesystem that cannot say its room still renames

    const Result<std::uint64_t> free =
        rooted ? FreeDiskBytes(written) : Result<std::uint64_t>::Failure(ENOENT);
    const Result<std::uint64_t> unit =
        free.ok() ? AllocationUnit(written) : Result<std::uint64_t>::Failure(free.error);
    if (!unit.ok()) {
        Refuse(events, texts::RoomUnknown(state.ResultDir));
        return false;
    }
    std::vector<std::int64_t> sizes;
    for (const Job& job : jobs) {
        // A retagged file is rewritten where it stands, the one before it
        // still there until the new one replaces it.
        if (job.state != Job::ToDo && job.state != Job::Redo && !retag)
            continue;
        sizes.push_back(job.planned.stamp.size + (retag ? kRetagGrowth : 0));
    }
    // A move within one filesystem rewrites one retagged file at a time.
    if (renameOnly && retag && !sizes.empty())
        sizes = {*std::max_element(sizes.begin(), sizes.end())};
    // Every file takes whole clusters: on a card with large ones a book of
    // small files needs far more than its bytes. The plan file takes one more.
    const std::uint64_t needed = RoomFor(sizes, unit.value) + unit.value;
    if (needed > free.value) {
        Refuse(events, texts::NoRoom(VolumeRoot(written), free.value, needed));
        return false;
    }
    return true;
}

Preparation PrepareRun(const AppState& state, const RunHost& host, const QString& bookName,
                       const QString& digitCount, const QString& extension,
                       const FoundPlan& earlier)
{
    PreparedRun run;
    run.bookFolder = state.ResultDir + bookName;
    run.move = state.Options.DeleteSource == 1;

    // A book missing a disc is no book: said before anything.
    if (const BookListing& listing = state.SourceListing; !listing.unreadable.isEmpty()) {
        Refuse(host.events, texts::FolderUnreadable(listing.unreadable, listing.unreadableError));
        return {};
    }

    // Book7 and Book07 both make BOOK_007.m3u: the second would silently
    // take the first one's playlist. (A letter-case-blind card spells one
    // book several ways: the same folder is the same book.)
    if (const QString owner = PlaylistOwner(state, bookName);
        !owner.isEmpty() && owner != bookName &&
        !IsSameFolder(state.ResultDir + owner, run.bookFolder)) {
        Refuse(host.events, texts::PlaylistTaken(PlaylistName(bookName), owner));
        return {std::nullopt, RunSummary::NameTaken};
    }
    // A result folder read as "0" from a settings file without the key would
    // put the book beside wherever the program was started.
    if (!IsRootedPath(state.ResultDir)) {
        Refuse(host.events, texts::RoomUnknown(state.ResultDir));
        return {};
    }
    // Nothing of the book folder is touched, not even a stale temporary
    // file, before the lock is held: it may be another run's file in progress.
    LockTaken lock = BookLock::Take(run.bookFolder);
    if (!lock.ok()) {
        Refuse(host.events, lock.error == EWOULDBLOCK
                                ? texts::BookBeingWritten(bookName)
                                : texts::BookNotLocked(bookName, lock.error, lock.owner));
        return {};
    }
    run.lock = std::move(lock.value);
    texts::FailedPath refused;
    Result<RunFolders> folders = RunFolders::Hold(state.ResultDir, bookName, state.SourceDir,
                                                  state.SourceListing.mark, refused);
    if (!folders.ok()) {
        Refuse(host.events, texts::FolderNotOpened(refused.path, refused.error, refused.owner));
        return {};
    }
    run.folders = std::move(folders.value);
    // A layout cut short left files beside the book: they are the book's.
    if (run.folders.BookHeld()) {
        if (const OpResult restored =
                RestoreLaidOut(run.folders, state.ResultDir, bookName, refused);
            !restored.ok()) {
            Refuse(host.events, texts::OrderFolderForeign(refused.path, refused.error));
            return {};
        }
    }
    // A killed run's temporary files would count against the room.
    RemoveStaleTemporaries(run.folders.InBook());
    RemoveStaleTemporariesOf(ReachedPlaylistPath(state, bookName, run.folders));

    if (!PlanJobs(state, host, bookName, digitCount, extension, earlier, run) ||
        !OutsideTheSources(state, host.events, run))
        return {};
    const bool wasResumed = run.resumed;
    if (const auto stop = NotAgreed(state, host, bookName, run))
        return {std::nullopt, *stop};
    if (wasResumed && !run.resumed &&
        (!PlanAfresh(state, host.events, digitCount, extension, run) ||
         !OutsideTheSources(state, host.events, run)))
        return {};
    if (run.appending && !run.resumed && !NumberAfterTheBook(host.events, bookName, run))
        return {};
    // The numbers go on in the shape the book (or the plan) already has, and
    // a resumed run in its plan's order.
    const std::optional<bool> otherOrder =
        run.resumed ? PlansOtherOrder(state, run.plan) : std::nullopt;
    if ((run.resumed || run.appending) &&
        (otherOrder || digitCount.toInt() != run.shape.digits || extension != run.shape.extension))
        host.events.Tell(
            Severity::Information,
            run.resumed ? texts::ResumedAsPlanned(run.shape.digits, run.shape.extension, otherOrder)
                        : texts::AppendedAsTheBook(run.shape.digits, run.shape.extension));
    // The files already written show how the book was begun.
    if (run.resumed && run.plan.retag != (state.Options.Retag == 1))
        host.events.Tell(Severity::Information, texts::ResumedRetagAsPlanned(run.plan.retag));
    if (!CheckRoom(state, run.bookFolder, run.jobs, run.plan.retag, host.events) ||
        !ReadyBookFolder(host.events, bookName, run))
        return {};
    return {std::move(run)};
}

} // namespace tallyfold
