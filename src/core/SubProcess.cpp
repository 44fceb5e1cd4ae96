// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SubProcess.h"

#include "core/BookNaming.h"
#include "core/Playlist.h"
#include "services/names/FileNames.h"
#include "services/paths/ModuleAllFolder.h"
#include "services/paths/PathForm.h"
#include "services/platform/FailureReason.h"
#include "services/platform/FileOps.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/ModuleSysFunctions.h"

#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

const QString kNot = u"not"_s;
const QString kCrLf = u"\r\n"_s;
constexpr QChar kQuote = u'"';

QString SourcePath(const AppState& state, int index)
{
    return state.SourceDir + state.SourceFiles.value(index);
}

// Measures, checks the room and reports why the run cannot start; true when
// it may go on. bookFolder is where the data goes: the book folder when it
// exists (it may be a link to another volume), else the result folder.
bool CheckSpace(const AppState& state, const QString& bookFolder, Messenger& messenger)
{
    const SourceSize total = TotalSourceSize(state);
    if (!total.bytes) {
        messenger.ShowMessage(u"Не удаётся прочитать файл: "_s + kCrLf +
                                  ShownFileName(total.unreadablePath),
                              1, kNot);
        return false;
    }
    if (IsSameFile(bookFolder, state.SourceDir)) {
        // Numbering the files in place would overwrite sources not yet read.
        messenger.ShowMessage(u"Папка книги совпадает с исходной папкой: "_s + kQuote +
                                  ShownFileName(bookFolder) + kQuote,
                              1, kNot);
        return false;
    }
    const QString written =
        FolderExists(WithTrailingSeparator(bookFolder)) ? bookFolder : state.ResultDir;
    // A move within one filesystem writes no data.
    const bool renameOnly =
        state.Options.DeleteSource == 1 && OnSameFilesystem(state.SourceDir, written);
    const std::uint64_t needed = std::uint64_t(*total.bytes);

    // A result folder read as "0" from a settings file without the key would
    // put the book beside wherever the program was started.
    const bool rooted = IsRootedPath(state.ResultDir);
    if (rooted && renameOnly)
        return true; // nothing to measure: a filesystem that cannot say its room still renames
    const Result<std::uint64_t> free =
        rooted ? FreeDiskBytes(written) : Result<std::uint64_t>::Failure(ENOENT);
    if (!free.ok()) {
        messenger.ShowMessage(u"Не удаётся определить свободное место на диске: "_s + kQuote +
                                  state.ResultDir + kQuote,
                              1, kNot);
        return false;
    }
    if (needed > free.value) {
        messenger.ShowMessage(u"К сожалению, недостаточно места на диске: "_s + kQuote +
                                  VolumeRoot(written) + kQuote + kCrLf + u"Свободно: "_s +
                                  QString::number(free.value) + u", требуется: "_s +
                                  QString::number(needed) + u"."_s + kCrLf +
                                  u"Пожалуйста освободите место и начните процесс обработки "
                                  u"заново."_s,
                              1, kNot);
        return false;
    }
    return true;
}

} // namespace

SourceSize TotalSourceSize(const AppState& state)
{
    std::int64_t total = 0;
    for (int i = 0; i < state.FileCount; ++i) {
        const QString path = SourcePath(state, i);
        const Result<std::int64_t> length = FileLength(path);
        if (!length.ok())
            return {std::nullopt, path};
        total += length.value;
    }
    return {total, {}};
}

RunSummary RunBook(AppState& state, const RunHost& host, const QString& bookName,
                   const QString& digitCount, const QString& extension)
{
    const QString bookFolder = state.ResultDir + bookName;
    // A killed run's temporary files would count against the room.
    RemoveStaleTemporaries(bookFolder);
    if (!CheckSpace(state, bookFolder, host.messenger))
        return {};
    // Without its folder no file can arrive: one message that says why,
    // rather than every file failing unexplained.
    if (!FolderExists(WithTrailingSeparator(bookFolder))) {
        if (const OpResult made = MakeFolder(bookFolder); !made.ok()) {
            host.messenger.ShowMessage(u"Не удаётся создать папку книги: "_s + kQuote + bookFolder +
                                           kQuote + u" ("_s + FailureReason(made.error) + u")."_s,
                                       1, kNot);
            return {};
        }
    }

    const bool move = state.Options.DeleteSource == 1;
    const bool raise = state.Options.HighPriority == 1;
    if (raise)
        SetOwnPriority(ProcessPriority::High);

    StorePlan(state, PlanTargets(state.FileCount, digitCount, extension));

    host.view.setNamepEnabled(false);
    host.view.setButtopEnabled(false);
    host.view.setProiWidth(0);
    host.view.setProlCaption(move ? u"Процесс перемещения файлов:"_s
                                  : u"Процесс копирования файлов:"_s);
    host.view.setPropEnabled(true);

    RunSummary summary;
    std::vector<int> errors(size_t(state.FileCount), -1); // errno of each file, 0 arrived
    FileMover mover(
        [&errors](int index, OpResult result) { errors[size_t(index)] = result.error; });
    const ChunkDone pump = [&host] { host.pump.PumpEvents(); };
    for (int k = 1; k <= state.FileCount; ++k) {
        const QString source = SourcePath(state, k - 1);
        const QString target = JoinPath(bookFolder, state.TargetNames.at(k - 1));
        host.view.fileStarting(k, state.TargetNames.at(k - 1));
        host.pump.PumpEvents();
        if (move)
            mover.Move(k - 1, source, target, pump);
        else
            errors[size_t(k - 1)] = CopyFileReplacing(source, target, pump).error;
        host.pump.PumpEvents();
        host.view.setProtText(QString::number(state.PercentTable.at(k - 1)) + u'%');
        host.view.setProiWidth(state.BarTable.at(k - 1));
    }
    mover.Finish();

    if (move)
        RemoveEmptyFolder(state.SourceDir);

    QStringList arrived;
    int firstFailure = -1;
    for (int i = 0; i < state.FileCount; ++i) {
        if (errors[size_t(i)] == 0) {
            arrived.append(state.TargetNames.at(i));
            continue;
        }
        if (firstFailure < 0)
            firstFailure = i;
        ++summary.failed;
    }
    summary.arrived = int(arrived.size());

    host.view.setProlCaption(u"Создание плей листа."_s);
    const OpResult playlist = WritePlaylist(state, bookName, arrived);

    if (summary.failed == 0 && playlist.ok()) {
        summary.outcome = RunSummary::AllArrived;
        host.messenger.ShowMessage(u"Сохранено успешно "_s + QString::number(state.FileCount) +
                                       extension + u"-файлов!"_s,
                                   97, kNot);
    } else {
        summary.outcome = RunSummary::SomeFailed;
        QString text = u"Сохранено "_s + QString::number(summary.arrived) + u" из "_s +
                       QString::number(state.FileCount) + u' ' + extension + u"-файлов."_s;
        if (firstFailure >= 0) {
            text += kCrLf + u"Не удалось обработать: "_s +
                    ShownFileName(state.SourceFiles.value(firstFailure)) + u" ("_s +
                    FailureReason(errors[size_t(firstFailure)]) + u')';
            if (summary.failed > 1)
                text += u", и ещё "_s + QString::number(summary.failed - 1);
            text += u'.';
        }
        if (!playlist.ok())
            text += kCrLf + u"Плей лист не записан: "_s + PlaylistName(bookName) + u" ("_s +
                    FailureReason(playlist.error) + u")."_s;
        host.messenger.ShowMessage(text, 1, kNot);
    }

    host.view.setButtStartEnabled(false);
    host.view.setButtopEnabled(true);
    host.view.setPropEnabled(false);

    if (raise)
        SetOwnPriority(ProcessPriority::Normal);
    return summary;
}

} // namespace tallyfold
