// tallyfold-cli: one book from a terminal, through the same run as the window.
#include "Version.h"
#include "cli/CliOptions.h"
#include "cli/TerminalHost.h"
#include "core/AppState.h"
#include "core/BookNaming.h"
#include "core/Playlist.h"
#include "core/SubProcess.h"
#include "services/AllCorrector.h"
#include "services/FileError.h"
#include "services/FileNames.h"
#include "services/IniEditor.h"
#include "services/PathForm.h"
#include "services/SubScanDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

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

void PrintTo(std::FILE* stream, const QString& text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
}

QString DefaultResultDir()
{
    const QString ini = ResolveIniPath(AppFolder());
    return QFileInfo::exists(ini) ? IniRead(ini, u"General"_s, u"rezult"_s) : QString();
}

void PrintPlan(const AppState& state, const QString& bookName)
{
    const QString bookFolder = JoinPath(state.ResultDir, bookName);
    for (int i = 0; i < state.FileCount; ++i)
        PrintTo(stdout, ShownFileName(state.SourceDir + state.SourceFiles.at(i)) + u" -> "_s +
                            JoinPath(bookFolder, state.TargetNames.at(i)));
    PrintTo(stdout, PlaylistPath(state, bookName) + u':');
    QString lines = PlaylistText(state, bookName);
    PrintTo(stdout, lines.replace(u"\r\n"_s, u"\n"_s));
}

int Run(const cli::CliOptions& options)
{
    AppState& state = TheAppState();
    state.SourceDir = options.sourceDir;
    state.ResultDir = options.resultDir;
    state.Options.DeleteSource = options.move ? 1 : 0;
    state.Options.PlayInside = options.playlistInside ? 1 : 0;
    state.Options.HighPriority = options.highPriority ? 1 : 0;

    try {
        ListFiles(state.SourceDir, state.SourceFiles, u"*.mp3"_s);
    } catch (const FileError& error) {
        PrintTo(stderr, u"Не удаётся прочитать папку: "_s + error.path());
        return kBadInput;
    }
    state.FileCount = std::int32_t(state.SourceFiles.size() - 1);
    if (state.SourceFiles.first().isEmpty()) {
        PrintTo(stderr, u"mp3-файлов, в папке: \n"_s + state.SourceDir + u"\nне обнаружено"_s);
        return kBadInput;
    }

    const BookNameVerdict verdict = CheckBookName(options.bookName);
    if (verdict.kind == BookNameVerdict::ForbiddenChar) {
        PrintTo(stderr, u"Недопустимое имя книги!\nСимвол \""_s + verdict.character +
                            u"\" не может присутствовать в имени папки!"_s);
        return kBadInput;
    }
    if (verdict.kind == BookNameVerdict::TooShort) {
        PrintTo(stderr, u"Имя книги должно содержать не менее "_s +
                            QString::number(kMinBookNameLength) + u" символов."_s);
        return kBadInput;
    }
    if (!CheckDigitCount(options.digits, state.FileCount)) {
        PrintTo(stderr, u"Недопустимое число знаков: \""_s + options.digits + u"\". Для "_s +
                            QString::number(state.FileCount) + u" файлов допустимо от "_s +
                            QString::number(QString::number(state.FileCount).size()) + u" до "_s +
                            QString::number(kMaxDigitCount) + u'.');
        return kBadInput;
    }

    if (options.dryRun) {
        PlanTargets(state, options.digits, options.extension);
        PrintPlan(state, options.bookName);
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

    const cli::ParseOutcome parsed =
        cli::ParseCommandLine(QCoreApplication::arguments(), DefaultResultDir());
    if (!parsed.options) {
        PrintTo(parsed.exitCode == 0 ? stdout : stderr, parsed.output);
        return parsed.exitCode;
    }
    return Run(*parsed.options);
}
