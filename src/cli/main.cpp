// SPDX-License-Identifier: GPL-3.0-or-later
// tallyfold-cli: one book from a terminal, through the same run as the window.
#include "Version.h"
#include "cli/CliOptions.h"
#include "cli/SettingsResult.h"
#include "cli/TerminalHost.h"
#include "core/AppState.h"
#include "core/BookOrder.h"
#include "core/StartCheck.h"
#include "core/SubProcess.h"
#include "services/listing/SubScanDir.h"
#include "services/names/FileNames.h"
#include "services/paths/AllCorrector.h"
#include "services/paths/PathForm.h"
#include "services/platform/FileOps.h"
#include "services/program/QtRussian.h"
#include "services/settings/IniEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tallyfold;

namespace {

enum ExitCode
{
    kAllArrived = 0,
    kSomeFailed = 1,
    kBadInput = 2,
    kStopped = 3
};

using cli::PrintError;
using cli::PrintOutput;

// Whether folder holds anything but the temporary files of a killed run.
bool HoldsFiles(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(names.begin(), names.end(),
                       [](const QString& name) { return !IsTemporaryName(name); });
}

int Run(const cli::CliOptions& options)
{
    AppState& state = TheAppState();
    state.SourceDir = options.sourceDir;
    state.ResultDir = options.resultDir;
    state.Options.DeleteSource = options.move ? 1 : 0;
    state.Options.PlayInside = options.playlistInside ? 1 : 0;
    state.Options.HighPriority = options.highPriority ? 1 : 0;

    if (!ListFiles(state.SourceDir, state.SourceFiles, u"*.mp3"_s).ok()) {
        PrintError(u"Не удаётся прочитать папку: "_s + state.SourceDir);
        return kBadInput;
    }
    state.FileCount = std::int32_t(state.SourceFiles.size() - 1);
    if (state.SourceFiles.first().isEmpty()) {
        PrintError(u"mp3-файлов, в папке: \n"_s + state.SourceDir + u"\nне обнаружено"_s);
        return kBadInput;
    }

    if (const StartVerdict verdict =
            CheckStart(options.bookName, options.digits, state.FileCount, options.playlistInside);
        !verdict.passed()) {
        PrintError(StartVerdictMessage(verdict, options.digits, state.FileCount));
        return kBadInput;
    }

    // A rerun must not replace chapters silently: after a killed move they
    // exist nowhere else.
    const QString bookFolder = JoinPath(state.ResultDir, options.bookName);
    if (!options.replace && HoldsFiles(bookFolder)) {
        PrintError(u"Папка книги уже существует и не пуста: "_s + bookFolder +
                   u"\nЧтобы заменить её файлы, добавьте --replace."_s);
        return kStopped;
    }

    if (options.dryRun) {
        PrintOutput(BookOrderText(state, options.bookName, options.digits, options.extension));
        return kAllArrived;
    }

    cli::TerminalHost host(state.FileCount);
    const RunSummary summary =
        RunBook(state, {host, host, host}, options.bookName, options.digits, options.extension);
    switch (summary.outcome) {
    case RunSummary::AllArrived:
        return kAllArrived;
    case RunSummary::SomeFailed:
        return kSomeFailed;
    case RunSummary::Stopped:
        break;
    }
    return kStopped;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(TALLYFOLD_PRODUCT));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLYFOLD_VERSION));

    InstallQtRussian();

    SetSettingsFile(ResolveIniPath(AppFolder()));
    const cli::SettingsResult settings = cli::ReadSettingsResult(SettingsFile());
    const cli::ParseOutcome parsed =
        cli::ParseCommandLine(QCoreApplication::arguments(), settings.folder, settings.problem);
    if (!parsed.options) {
        if (parsed.exitCode == 0)
            PrintOutput(parsed.output);
        else
            PrintError(parsed.output);
        return parsed.exitCode;
    }
    return Run(*parsed.options);
}
