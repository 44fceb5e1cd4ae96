// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunJobs.h"

#include "core/BookNaming.h"
#include "core/PlanCheck.h"
#include "core/RunFolders.h"
#include "core/TagOrder.h"
#include "services/paths/PathForm.h"
#include "services/platform/FileCompare.h"
#include "services/platform/FileIdentity.h"
#include "services/tags/TrackTags.h"

#include <QHash>
#include <algorithm>
#include <cerrno>

namespace tallyfold {

namespace {

// Compares text, not the folders on disk: both paths are made absolute and given a trailing
// separator first, so "/b/CD1" and "/b/CD1/" are equal.
bool SameFolderPath(const QString& a, const QString& b)
{
    return WithTrailingSeparator(AbsolutePath(a)) == WithTrailingSeparator(AbsolutePath(b));
}

} // namespace

// index counts from 0 and the plan must hold at least one file. The total is the number in the
// last target's name, not the length of the list: with targets 0001 to 0012, index 4 gives track 5
// of 12.
BookPlace PlaceInBook(const PlanFile& plan, qsizetype index)
{
    BookPlace place;
    // The plan has passed CheckPlanFile: every target is numbered.
    (void)NumberedNameShape(plan.files.at(index).target, place.track);
    (void)NumberedNameShape(plan.files.last().target, place.total);
    return place;
}

// Any disc number other than 0 fails the test, even when track and total match.
bool HoldsItsPlace(const QString& path, BookPlace place)
{
    const TrackTags tags = ReadTrackTags(path);
    return tags.Track == place.track && tags.TrackTotal == place.total && tags.Disc == 0;
}

// Target i belongs to source i, so the order of sources is the order of the book. One source
// without a stamp gives up the whole plan: the result then holds an empty plan and that source's
// path.
ListingPlan PlanListedSources(const QString& sourceDir, const QStringList& sources,
                              const QString& digitCount, const QString& extension)
{
    const TargetTables names = PlanTargets(std::int32_t(sources.size()), digitCount, extension);
    ListingPlan listed{{sourceDir, {}}, {}};
    const std::vector<Result<FileStamp>> stamps = StampsOf(sourceDir, sources);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Result<FileStamp>& stamp = stamps[size_t(i)];
        if (!stamp.ok())
            return {{}, sourceDir + sources[i]};
        listed.plan.files.append({names.TargetNames.at(i), sources[i], stamp.value});
    }
    return listed;
}

// Leaves out a disc folder that is itself the book folder: with source "/b/" and book "/b/CD1",
// "CD1/01.mp3" is dropped, while files directly in "/b/" stay.
QStringList SourcesOutside(const AppState& state, const QString& bookFolder)
{
    QStringList sources;
    for (const int i : BookSequence(state)) {
        const QString entry = state.SourceFiles.value(i);
        const QString disc = DiscOf(entry);
        if (disc.isEmpty() || !SameFolderPath(state.SourceDir + disc, bookFolder))
            sources.append(entry);
    }
    return sources;
}

QStringList DiscsOf(const PlanFile& plan)
{
    QStringList discs;
    for (const PlanLine& file : plan.files) {
        if (const QString disc = DiscOf(file.source); !disc.isEmpty() && !discs.contains(disc))
            discs.append(disc);
    }
    return discs;
}

std::vector<Job> FreshJobs(const PlanFile& plan)
{
    std::vector<Job> jobs;
    jobs.reserve(size_t(plan.files.size()));
    for (const PlanLine& file : plan.files)
        jobs.push_back({file});
    return jobs;
}

// Judges each planned file by what stands on disk now. The source's stamp decides first: only an
// unchanged source can vouch for the target's bytes.
std::vector<Job> ResumedJobs(const PlanFile& plan, const QString& bookFolder, bool move,
                             const ChunkDone& chunkDone)
{
    std::vector<Job> jobs;
    jobs.reserve(size_t(plan.files.size()));
    for (qsizetype k = 1; k <= plan.files.size(); ++k) {
        const PlanLine& file = plan.files[k - 1];
        Job job{file};
        const QString target = JoinPath(bookFolder, file.target);
        const QString source = plan.sourceDir + file.source;
        const Result<FileStamp> there = StampOf(target);
        const Result<FileStamp> now = StampOf(source);
        if (now.ok() && now.value == file.stamp) {
            // With no target yet, the job keeps its default state and is done like a fresh one.
            if (there.ok()) {
                // A comparison that fails counts as a difference, so the file is redone rather
                // than trusted.
                const Result<bool> same = SameContent(target, source, chunkDone);
                job.state = same.ok() && same.value ? Job::InPlace : Job::Redo;
                // The copy is whole but a move has not yet taken its source away.
                job.sourceLeft = move && job.state == Job::InPlace;
            }
        } else if (there.ok() &&
                   (there.value.size == file.stamp.size ||
                    (plan.retag && HoldsItsPlace(target, PlaceInBook(plan, k - 1))))) {
            // A final name never holds a partial file, and the source that
            // could tell is gone or changed: the copy is taken as it stands
            // (a retagged one differs in its tags' length).
            job.state = Job::InPlace;
        } else {
            job.state = Job::Lost;
            // EBUSY tells of a source that is there but changed, ENOENT of one that gave no stamp.
            // Being nonzero, either keeps the job out of CountArrived.
            job.error = now.ok() ? EBUSY : ENOENT;
        }
        jobs.push_back(job);
    }
    return jobs;
}

QStringList Unplanned(const AppState& state, const std::vector<Job>& jobs)
{
    // A big book's rerun matches thousands of names: one look-up each.
    QHash<QString, const Job*> planned;
    planned.reserve(qsizetype(jobs.size()));
    // The table points into jobs, which must not change while it is used.
    for (const Job& job : jobs)
        planned.insert(job.planned.source, &job);
    QStringList names;
    for (int i = 0; i < state.FileCount; ++i) {
        const QString name = state.SourceFiles.value(i);
        if (name.isEmpty())
            continue;
        const Job* job = planned.value(name);
        if (!job) {
            names.append(name);
            continue;
        }
        const Result<FileStamp> now = StampOf(state.SourceDir + name);
        // The copy in place came from the source as planned; a source changed since then holds
        // content the book lacks, so it is named too.
        if (job->state == Job::InPlace && !(now.ok() && now.value == job->planned.stamp))
            names.append(name);
    }
    return names;
}

int CountInPlace(const std::vector<Job>& jobs)
{
    return int(std::count_if(jobs.begin(), jobs.end(),
                             [](const Job& job) { return job.state == Job::InPlace; }));
}

// Goes by error, not state, the same test by which FinishRun picks the playlist's entries.
int CountArrived(const std::vector<Job>& jobs)
{
    return int(
        std::count_if(jobs.begin(), jobs.end(), [](const Job& job) { return job.error == 0; }));
}

} // namespace tallyfold
