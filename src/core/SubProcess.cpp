// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SubProcess.h"

#include "core/BookNaming.h"
#include "core/PlanFile.h"
#include "core/RunFinish.h"
#include "core/RunPrepare.h"
#include "core/RunTransfer.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"

#include <QDir>
#include <algorithm>

namespace tallyfold {

namespace {

// The progress steps of this run's files, under the names they were planned with.
TargetTables TablesFor(const std::vector<Job>& jobs, const PlanShape& shape)
{
    // PlanTargets numbers as many files as there are jobs and supplies the progress steps; its
    // generated names are then overwritten, because the planned targets are what the run really
    // writes.
    TargetTables tables =
        PlanTargets(std::int32_t(jobs.size()), QString::number(shape.digits), shape.extension);
    for (qsizetype i = 0; i < qsizetype(jobs.size()); ++i)
        tables.TargetNames[i] = jobs[size_t(i)].planned.target;
    return tables;
}

} // namespace

// Runs the phases in order: prepare, transfer, then finish or end as interrupted. When preparation
// yields no run, it returns the reason at once, before the priority is raised and without sending
// Ended from here.
RunSummary RunBook(AppState& state, const RunHost& host, const QString& bookName,
                   const QString& digitCount, const QString& extension, const FoundPlan& earlier)
{
    Preparation prepared = PrepareRun(state, host, bookName, digitCount, extension, earlier);
    if (!prepared.run)
        return {prepared.stoppedAs};
    PreparedRun& run = *prepared.run;

    // From the first file until the completion message has been read.
    const bool raise = state.Options.HighPriority == 1;
    if (raise)
        SetOwnPriority(ProcessPriority::High);
    // Has to come before TransferFiles, which reads PercentTable and BarTable at each job's index.
    StoreTargetTables(state, TablesFor(run.jobs, run.shape));
    // False means only that the user stopped the run. Files that failed still lead to FinishRun,
    // with their errors kept in the jobs.
    const RunSummary summary = TransferFiles(state, host, run)
                                   ? FinishRun(state, host, run, bookName)
                                   : EndInterrupted(host, run);
    host.events.Ended(summary);
    if (raise)
        SetOwnPriority(ProcessPriority::Normal);
    return summary;
}

int EarlierBookEntries(const QString& bookFolder)
{
    // Hidden and system entries are counted too, and a subfolder counts as one entry. A folder
    // that does not exist lists nothing and gives 0.
    const QStringList names =
        QDir(bookFolder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return int(std::count_if(names.begin(), names.end(), [](const QString& name) {
        return !IsTemporaryName(name) && name != QLatin1StringView(kPlanFileName);
    }));
}

} // namespace tallyfold
