// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunTransfer.h"

#include "services/platform/FileCopy.h"
#include "services/platform/FileMove.h"
#include "services/platform/WholeFiles.h"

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
    host.events.Started(int(jobs.size()), run.move ? Transfer::Move : Transfer::Copy);
    const FileDone finished = [&jobs](int index, OpResult result) {
        jobs[size_t(index)].error = result.error;
    };
    // A copy, like a move, is told as arrived only once it is on the medium.
    FileCopier copier(finished);
    FileMover mover(finished);
    const ChunkDone pump = [&host] { host.pump.PumpEvents(); };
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
                copier.Copy(k - 1, source, target, pump);
            break;
        case Job::InPlace:
            if (run.move)
                job.error = FinishInPlace(job, source, target);
            else
                copier.KeepInPlace(k - 1, target); // the interrupted run may have left it cached
            break;
        case Job::Redo:
            // A move never replaces a target: the wrong bytes go first.
            if (!run.move) {
                copier.Copy(k - 1, source, target, pump);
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
