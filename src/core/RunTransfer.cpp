// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunTransfer.h"

#include "services/platform/FileCopy.h"
#include "services/platform/FileMove.h"
#include "services/platform/WholeFiles.h"
#include "services/tags/TrackTags.h"

namespace tallyfold {

namespace {

// The interrupted move published the copy but had not yet let the source
// go: the copy is made durable first.
int FinishInPlace(const Job& job, const QString& source, const QString& target)
{
    if (!job.sourceLeft)
        return 0;
    if (const OpResult durable = MakeDurable(target); !durable.ok())
        return durable.error;
    return RemoveFile(source).error;
}

// Why a job cannot be done: its book folder gone from under the run (a card
// pulled or remounted), or its source out of reach (a disc that became a
// link); 0 when it can.
int Unreachable(const PreparedRun& run, const Job& job, const Result<QString>& source)
{
    if (const OpResult there = run.folders.CheckBook(); !there.ok())
        return there.error;
    const bool needsSource =
        job.state == Job::ToDo || job.state == Job::Redo || (run.move && job.sourceLeft);
    return needsSource ? source.error : 0;
}

} // namespace

bool TransferFiles(const AppState& state, const RunHost& host, PreparedRun& run)
{
    std::vector<Job>& jobs = run.jobs;
    const bool retag = run.plan.retag;
    host.events.Started(int(jobs.size()), run.move ? Transfer::Move : Transfer::Copy);
    const FileDone finished = [&jobs](int index, OpResult result) {
        jobs[size_t(index)].error = result.error;
    };
    const auto placeOf = [&](int index) { return PlaceInBook(run.plan, index); };
    const auto retagged = [&](int index) {
        const BookPlace place = placeOf(index);
        return RetagInPlace(run.folders.InBook(jobs[size_t(index)].planned.target), place.track,
                            place.total);
    };
    // A moved file is retagged where it arrived, before it counts.
    const FileDone moved = [&](int index, OpResult result) {
        finished(index, result.ok() && retag ? retagged(index) : result);
    };
    // A copy, like a move, is told as arrived only once it is on the medium.
    FileCopier copier(finished);
    FileMover mover(moved);
    const ChunkDone pump = [&host] { host.pump.PumpEvents(); };
    // A copy is retagged in the file being written, before it has its name;
    // the source is only read.
    const auto copy = [&](int k, const QString& source, const QString& target) {
        if (!retag)
            return copier.Copy(k - 1, source, target, pump);
        const BookPlace place = placeOf(k - 1);
        const Result<CopyEdit> edit = RetagEnds(source, place.track, place.total);
        if (!edit.ok())
            return finished(k - 1, {edit.error});
        copier.Copy(k - 1, source, target, pump, edit.value);
    };
    bool allTried = true;
    QString lastDisc;
    for (int k = 1; k <= int(jobs.size()); ++k) {
        Job& job = jobs[size_t(k - 1)];
        // A move lets its sources go with its batch: a batch of the disc
        // before is finished while that disc is held.
        if (const QString disc = DiscOf(job.planned.source); disc != lastDisc) {
            copier.Finish();
            mover.Finish();
            lastDisc = disc;
        }
        const Result<QString> reached = run.folders.Source(job.planned.source);
        const QString& source = reached.value;
        const QString target = run.folders.InBook(job.planned.target);
        host.events.FileStarting(k, job.planned.target);
        host.pump.PumpEvents();
        if (host.questions.StopRequested()) {
            allTried = false;
            break;
        }
        const int unreachable = job.state == Job::Lost ? 0 : Unreachable(run, job, reached);
        switch (unreachable != 0 ? Job::Lost : job.state) {
        case Job::ToDo:
            if (run.move)
                mover.Move(k - 1, source, target, pump);
            else
                copy(k, source, target);
            break;
        case Job::InPlace:
            if (run.move)
                job.error = FinishInPlace(job, source, target);
            // Cut short after it arrived, before its tags were set: set now
            // (durable when done).
            if (retag && job.error <= 0 && !HoldsItsPlace(target, placeOf(k - 1)))
                job.error = retagged(k - 1).error;
            else if (!run.move)
                copier.KeepInPlace(k - 1, target); // the interrupted run may have left it cached
            break;
        case Job::Redo:
            // A move never replaces a target: the wrong bytes go first.
            if (!run.move) {
                copy(k, source, target);
            } else if (const OpResult removed = RemoveFile(target); !removed.ok()) {
                job.error = removed.error;
            } else {
                mover.Move(k - 1, source, target, pump);
            }
            break;
        case Job::Lost:
            if (unreachable != 0)
                job.error = unreachable;
            break;
        }
        host.pump.PumpEvents();
        host.events.FileDone(k, {state.PercentTable.at(k - 1), state.BarTable.at(k - 1)});
    }
    copier.Finish();
    mover.Finish();
    return allTried;
}

} // namespace tallyfold
