// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SubProcess.h"

#include "core/BookNaming.h"
#include "core/Playlist.h"
#include "core/RunPlan.h"
#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"
#include "services/platform/BookLock.h"
#include "services/platform/FailureReason.h"
#include "services/platform/FileCopy.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/FileMove.h"
#include "services/platform/Folders.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

const QString kNot = u"not"_s;
const QString kCrLf = u"\r\n"_s;

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

void Refuse(const RunHost& host, const QString& text)
{
    host.messenger.ShowMessage(text, 1, kNot);
}

// One planned file of this run and where it stands.
struct Job
{
    enum State
    {
        ToDo,
        InPlace, // arrived in the interrupted run
        Lost,    // its source is gone, or changed since it was planned
    };
    PlannedFile planned;
    State state = ToDo;
    bool sourceLeft = false; // in place after a move whose source is still there
    int error = -1;          // after the run: 0 arrived, else the errno
};

// The plan of a fresh run: every listed source measured, or the path of
// the first one that cannot be (gone, or no regular file).
struct FreshPlan
{
    RunPlan plan;
    QString unreadable;
};

FreshPlan PlanFresh(const QString& sourceDir, const QStringList& sources, const QString& digitCount,
                    const QString& extension)
{
    const BookPlan names = PlanTargets(std::int32_t(sources.size()), digitCount, extension);
    FreshPlan fresh{{sourceDir, {}}, {}};
    const std::vector<Result<FileStamp>> stamps = StampsOf(sourceDir, sources);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Result<FileStamp>& stamp = stamps[size_t(i)];
        if (!stamp.ok())
            return {{}, sourceDir + sources[i]};
        fresh.plan.files.append({names.TargetNames.at(i), sources[i], stamp.value});
    }
    return fresh;
}

// The disc folder an entry lies in ("CD1" of "CD1/01.mp3"), empty for a
// file of the source folder itself.
QString DiscOf(const QString& entry)
{
    const qsizetype separator = entry.indexOf(kPathSeparator);
    return separator < 0 ? QString() : entry.left(separator);
}

// The discs of the plan, in its order.
QStringList DiscsOf(const RunPlan& plan)
{
    QStringList discs;
    for (const PlannedFile& file : plan.files) {
        if (const QString disc = DiscOf(file.source); !disc.isEmpty() && !discs.contains(disc))
            discs.append(disc);
    }
    return discs;
}

bool SameFolderPath(const QString& a, const QString& b)
{
    return WithTrailingSeparator(AbsolutePath(a)) == WithTrailingSeparator(AbsolutePath(b));
}

// The listed sources, less those of a disc that is this run's book folder: a
// result folder inside the source folder must not feed the book into itself.
QStringList SourcesOutside(const AppState& state, const QString& bookFolder)
{
    QStringList sources;
    for (int i = 0; i < state.FileCount; ++i) {
        const QString entry = state.SourceFiles.value(i);
        const QString disc = DiscOf(entry);
        if (disc.isEmpty() || !SameFolderPath(state.SourceDir + disc, bookFolder))
            sources.append(entry);
    }
    return sources;
}

// Where each planned file of an interrupted run stands now.
std::vector<Job> ResumeJobs(const RunPlan& plan, const QString& bookFolder, bool move)
{
    std::vector<Job> jobs;
    jobs.reserve(size_t(plan.files.size()));
    for (const PlannedFile& file : plan.files) {
        Job job{file};
        const Result<FileStamp> there = StampOf(JoinPath(bookFolder, file.target));
        const Result<FileStamp> source = StampOf(plan.sourceDir + file.source);
        const bool sourceMatches = source.ok() && source.value == file.stamp;
        // A final name never holds a partial file: the planned size there is
        // the copy itself.
        if (there.ok() && there.value.size == file.stamp.size) {
            job.state = Job::InPlace;
            job.sourceLeft = move && sourceMatches;
        } else if (!sourceMatches) {
            job.state = Job::Lost;
            job.error = source.ok() ? EBUSY : ENOENT;
        }
        jobs.push_back(job);
    }
    return jobs;
}

// The listed sources that no plan line stands for as they are now and that
// no failure names already: new ones, and ones changed since their copy
// arrived.
QStringList Unplanned(const AppState& state, const std::vector<Job>& jobs)
{
    QStringList names;
    for (int i = 0; i < state.FileCount; ++i) {
        const QString name = state.SourceFiles.value(i);
        if (name.isEmpty())
            continue;
        const auto job = std::find_if(jobs.begin(), jobs.end(),
                                      [&](const Job& j) { return j.planned.source == name; });
        if (job == jobs.end()) {
            names.append(name);
            continue;
        }
        const Result<FileStamp> now = StampOf(state.SourceDir + name);
        if (job->state == Job::InPlace && !(now.ok() && now.value == job->planned.stamp))
            names.append(name);
    }
    return names;
}

// Tests the room for the jobs still to do; true when the run may go on.
// written is where the data goes: the book folder when it exists (it may be
// a link to another volume), else the result folder.
bool CheckRoom(const AppState& state, const QString& bookFolder, const std::vector<Job>& jobs,
               const RunHost& host)
{
    const QString written =
        FolderExists(WithTrailingSeparator(bookFolder)) ? bookFolder : state.ResultDir;
    // A move within one filesystem writes no data.
    const bool renameOnly =
        state.Options.DeleteSource == 1 && OnSameFilesystem(state.SourceDir, written);
    // A result folder read as "0" from a settings file without the key would
    // put the book beside wherever the program was started.
    const bool rooted = IsRootedPath(state.ResultDir);
    if (rooted && renameOnly)
        return true; // nothing to measure: a filesystem that cannot say its room still renames

    const Result<std::uint64_t> free =
        rooted ? FreeDiskBytes(written) : Result<std::uint64_t>::Failure(ENOENT);
    const Result<std::uint64_t> unit =
        free.ok() ? AllocationUnit(written) : Result<std::uint64_t>::Failure(free.error);
    if (!unit.ok()) {
        Refuse(host,
               u"Не удаётся определить свободное место на диске: "_s + Quoted(state.ResultDir));
        return false;
    }
    std::vector<std::int64_t> sizes;
    std::uint64_t bytes = 0;
    for (const Job& job : jobs) {
        if (job.state != Job::ToDo)
            continue;
        sizes.push_back(job.planned.stamp.size);
        bytes += std::uint64_t(job.planned.stamp.size);
    }
    // Every file takes whole clusters: on a card with large ones a book of
    // small files needs far more than its bytes. The plan takes one more.
    const std::uint64_t needed = RoomFor(sizes, unit.value) + unit.value;
    if (needed > free.value) {
        Refuse(host, u"К сожалению, недостаточно места на диске: "_s + Quoted(VolumeRoot(written)) +
                         kCrLf + u"Свободно: "_s + QString::number(free.value) +
                         u", требуется: "_s + QString::number(bytes) + u"."_s + kCrLf +
                         u"Пожалуйста освободите место и начните процесс обработки заново."_s);
        return false;
    }
    return true;
}

QString CompletionText(const std::vector<Job>& jobs, const QStringList& unplanned,
                       const QString& extension, int arrived, const QString& playlistName,
                       const OpResult& playlist)
{
    const int planned = int(jobs.size());
    QString text = u"Сохранено "_s + QString::number(arrived) + u" из "_s +
                   QString::number(planned) + u' ' + extension + u"-файлов."_s;
    const auto first =
        std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.error != 0; });
    if (first != jobs.end()) {
        text += kCrLf + u"Не удалось обработать: "_s + ShownFileName(first->planned.source) +
                u" ("_s + FailureReason(first->error) + u')';
        if (const int others = planned - arrived - 1; others > 0)
            text += u", и ещё "_s + QString::number(others);
        text += u'.';
    }
    if (!unplanned.isEmpty()) {
        text += kCrLf + u"Не входят в прерванную запись: "_s + ShownFileName(unplanned.first());
        if (unplanned.size() > 1)
            text += u", и ещё "_s + QString::number(unplanned.size() - 1);
        text += u'.';
    }
    if (!playlist.ok())
        text += kCrLf + u"Плей лист не записан: "_s + playlistName + u" ("_s +
                FailureReason(playlist.error) + u")."_s;
    return text;
}

} // namespace

int EarlierBookEntries(const QString& bookFolder)
{
    const QStringList names =
        QDir(bookFolder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return int(std::count_if(names.begin(), names.end(), [](const QString& name) {
        return !IsTemporaryName(name) && name != QLatin1StringView(kPlanFileName);
    }));
}

bool HoldsInterruptedRun(const QString& bookFolder, const QString& sourceDir)
{
    const Result<RunPlan> plan = ReadPlan(bookFolder);
    return plan.ok() && plan.value.sourceDir == sourceDir;
}

RunSummary RunBook(AppState& state, const RunHost& host, const QString& bookName,
                   const QString& digitCount, const QString& extension)
{
    const QString bookFolder = state.ResultDir + bookName;
    const bool move = state.Options.DeleteSource == 1;

    // Nothing of the book folder is touched, not even a stale temporary
    // file, before the lock is held: it may be another run's file in progress.
    const Result<std::unique_ptr<BookLock>> lock = BookLock::Take(bookFolder);
    if (!lock.ok()) {
        Refuse(host, lock.error == EWOULDBLOCK
                         ? u"Книга "_s + Quoted(bookName) + u" уже записывается."_s
                         : u"Не удаётся заблокировать книгу "_s + Quoted(bookName) + u" ("_s +
                               FailureReason(lock.error) + u")."_s);
        return {};
    }
    // A killed run's temporary files would count against the room.
    RemoveStaleTemporaries(bookFolder);

    const Result<RunPlan> interrupted = ReadPlan(bookFolder);
    const bool resuming = interrupted.ok() && interrupted.value.sourceDir == state.SourceDir;
    RunPlan plan;
    std::vector<Job> jobs;
    QStringList unplanned;
    if (resuming) {
        plan = interrupted.value;
        jobs = ResumeJobs(plan, bookFolder, move);
        unplanned = Unplanned(state, jobs);
    } else {
        FreshPlan fresh =
            PlanFresh(state.SourceDir, SourcesOutside(state, bookFolder), digitCount, extension);
        if (!fresh.unreadable.isEmpty()) {
            Refuse(host,
                   u"Не удаётся прочитать файл: "_s + kCrLf + ShownFileName(fresh.unreadable));
            return {};
        }
        plan = std::move(fresh.plan);
        for (const PlannedFile& file : plan.files)
            jobs.push_back({file});
    }

    const QStringList discs = DiscsOf(plan);
    const bool bookIsASource = plan.files.isEmpty() || IsSameFolder(bookFolder, state.SourceDir) ||
                               std::any_of(discs.begin(), discs.end(), [&](const QString& disc) {
                                   return IsSameFolder(state.SourceDir + disc, bookFolder);
                               });
    if (bookIsASource) {
        // Numbering the files in place would overwrite sources not yet read.
        Refuse(host,
               u"Папка книги совпадает с исходной папкой: "_s + Quoted(ShownFileName(bookFolder)));
        return {};
    }

    if (resuming) {
        const auto inPlace = std::count_if(
            jobs.begin(), jobs.end(), [](const Job& job) { return job.state == Job::InPlace; });
        if (!host.questions.Resume(bookName, int(inPlace), int(jobs.size())))
            return {RunSummary::Declined};
    } else if (const int entries = EarlierBookEntries(bookFolder); entries > 0) {
        if (!host.questions.ReplaceFiles(bookName, entries))
            return {RunSummary::Declined};
    }

    if (!CheckRoom(state, bookFolder, jobs, host))
        return {};
    // Without its folder no file can arrive: one message that says why,
    // rather than every file failing unexplained.
    if (!FolderExists(WithTrailingSeparator(bookFolder))) {
        if (const OpResult made = MakeFolder(bookFolder); !made.ok()) {
            Refuse(host, u"Не удаётся создать папку книги: "_s + Quoted(bookFolder) + u" ("_s +
                             FailureReason(made.error) + u")."_s);
            return {};
        }
    }
    // On the medium before the first file, so that a run cut short at any
    // point can be finished.
    if (!resuming) {
        if (const OpResult written = WritePlan(bookFolder, plan); !written.ok()) {
            Refuse(host, u"Не удаётся начать запись книги: "_s + Quoted(bookFolder) + u" ("_s +
                             FailureReason(written.error) + u")."_s);
            return {};
        }
    }

    const bool raise = state.Options.HighPriority == 1;
    if (raise)
        SetOwnPriority(ProcessPriority::High);
    // After the completion message: the caption no longer says the run is
    // at work, the panels as after a run, the priority as before.
    const auto windowAtTheEnd = [&] {
        host.view.setProlCaption(u"Обработка файлов:"_s);
        host.view.setButtStartEnabled(false);
        host.view.setButtopEnabled(true);
        host.view.setPropEnabled(false);
        if (raise)
            SetOwnPriority(ProcessPriority::Normal);
    };

    BookPlan steps = PlanTargets(std::int32_t(jobs.size()), digitCount, extension);
    for (qsizetype i = 0; i < qsizetype(jobs.size()); ++i)
        steps.TargetNames[i] = jobs[size_t(i)].planned.target;
    StorePlan(state, std::move(steps));

    host.view.setNamepEnabled(false);
    host.view.setButtopEnabled(false);
    host.view.setProiWidth(0);
    host.view.setProlCaption(move ? u"Процесс перемещения файлов:"_s
                                  : u"Процесс копирования файлов:"_s);
    host.view.setPropEnabled(true);

    FileMover mover(
        [&jobs](int index, OpResult result) { jobs[size_t(index)].error = result.error; });
    const ChunkDone pump = [&host] { host.pump.PumpEvents(); };
    bool stopped = false;
    for (int k = 1; k <= int(jobs.size()); ++k) {
        Job& job = jobs[size_t(k - 1)];
        const QString source = plan.sourceDir + job.planned.source;
        const QString target = JoinPath(bookFolder, job.planned.target);
        host.view.fileStarting(k, job.planned.target);
        host.pump.PumpEvents();
        if (host.questions.StopRequested()) {
            stopped = true;
            break;
        }
        switch (job.state) {
        case Job::ToDo:
            if (move)
                mover.Move(k - 1, source, target, pump);
            else
                job.error = CopyFileReplacing(source, target, pump).error;
            break;
        case Job::InPlace:
            // The interrupted move published the copy but had not yet let
            // the source go: the copy is made durable first.
            job.error = 0;
            if (job.sourceLeft) {
                if (const OpResult durable = MakeDurable(target); !durable.ok())
                    job.error = durable.error;
                else
                    job.error = RemoveFile(source).error;
            }
            break;
        case Job::Lost:
            break;
        }
        host.pump.PumpEvents();
        host.view.setProtText(QString::number(state.PercentTable.at(k - 1)) + u'%');
        host.view.setProiWidth(state.BarTable.at(k - 1));
    }
    mover.Finish();

    if (stopped) {
        // What arrived is durable, the plan stays: a later run finishes the
        // book with the same numbers. Nothing more is written.
        const auto arrived =
            std::count_if(jobs.begin(), jobs.end(), [](const Job& job) { return job.error == 0; });
        Refuse(host, u"Сохранено "_s + QString::number(arrived) + u" из "_s +
                         QString::number(jobs.size()) + u' ' + extension + u"-файлов."_s + kCrLf +
                         u"Запись книги остановлена; новый Старт её продолжит."_s);
        windowAtTheEnd();
        return {RunSummary::Interrupted, int(arrived), int(jobs.size()) - int(arrived)};
    }

    if (move) {
        // Each disc only when emptied (a cover image keeps its folder), then
        // the source folder; one that stays is no failure of the book.
        for (const QString& disc : discs)
            (void)RemoveEmptyFolder(state.SourceDir + disc);
        (void)RemoveEmptyFolder(state.SourceDir);
    }

    RunSummary summary;
    QStringList arrived;
    for (const Job& job : jobs) {
        if (job.error == 0)
            arrived.append(job.planned.target);
    }
    summary.arrived = int(arrived.size());
    summary.failed = int(jobs.size()) - summary.arrived;

    host.view.setProlCaption(u"Создание плей листа."_s);
    const OpResult playlist = WritePlaylist(state, bookName, arrived);
    // The book is done as far as it goes; a later run starts afresh. Without
    // a playlist the plan stays, so that a rerun can still write it. A plan
    // that cannot be removed is left for a later run to finish.
    if (playlist.ok())
        (void)RemoveFile(PlanPath(bookFolder));

    if (summary.failed == 0 && unplanned.isEmpty() && playlist.ok()) {
        summary.outcome = RunSummary::AllArrived;
        host.messenger.ShowMessage(u"Сохранено успешно "_s + QString::number(jobs.size()) +
                                       extension + u"-файлов!"_s,
                                   97, kNot);
    } else {
        summary.outcome = RunSummary::SomeFailed;
        Refuse(host, CompletionText(jobs, unplanned, extension, summary.arrived,
                                    PlaylistName(bookName), playlist));
    }

    windowAtTheEnd();
    return summary;
}

} // namespace tallyfold
