// SPDX-License-Identifier: GPL-3.0-or-later
// tallyfold-cli: one book from a terminal, through the same run as the window.
#include "Version.h"
#include "cli/CliOptions.h"
#include "cli/Output.h"
#include "cli/StopSignals.h"
#include "cli/TerminalHost.h"
#include "core/AppState.h"
#include "core/BookNaming.h"
#include "core/BookOrder.h"
#include "core/PlanCheck.h"
#include "core/Playlist.h"
#include "core/RunTexts.h"
#include "core/SourceTags.h"
#include "core/StartCheck.h"
#include "core/SubProcess.h"
#include "core/TagOrder.h"
#include "services/listing/SubScanDir.h"
#include "services/names/FileNames.h"
#include "services/paths/AllCorrector.h"
#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/program/Arguments.h"
#include "services/program/QtRussian.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"

#include <QCoreApplication>
#include <cerrno>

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

// What the run asks, answered from the command line: files are added to a
// finished book only with --append, an earlier book is replaced only with
// --replace, an interrupted run is always finished.
class CommandLineQuestions final : public RunQuestions
{
public:
    CommandLineQuestions(const QString& bookFolder, bool append, bool replace)
        : bookFolder_(bookFolder), append_(append), replace_(replace)
    {}

    bool AppendFiles(const QString& bookName, int files) override
    {
        if (append_)
            PrintOutput(u"Добавление в конец книги "_s + bookName + u": в ней уже "_s +
                        QString::number(files) + u" файлов."_s);
        return append_;
    }

    bool ReplaceFiles(const QString&, int) override
    {
        if (!replace_)
            PrintError(u"Папка книги уже существует и не пуста: "_s + bookFolder_ +
                       u"\nЧтобы заменить её файлы, добавьте --replace."_s);
        return replace_;
    }

    bool StopRequested() override { return cli::StopSignal() != 0; }

    bool Resume(const QString& bookName, int inPlace, int planned) override
    {
        PrintOutput(u"Продолжение прерванной записи книги "_s + bookName + u": на месте "_s +
                    QString::number(inPlace) + u" из "_s + QString::number(planned) +
                    u" файлов."_s);
        return true;
    }

private:
    QString bookFolder_;
    bool append_;
    bool replace_;
};

// Lists the source folder into state; an exit status when it cannot be a
// book's, else 0. Without finishing, a folder that is gone or holds no MP3
// file is refused; an interrupted run whose sources went may go on without.
// The tags are read only where they are shown or followed: a plain run of
// many files should not pay for them.
int ListSources(AppState& state, bool finishing, bool withTags)
{
    const QString& folder = state.SourceDir;
    const bool there = FolderExists(folder);
    const Result<BookListing> listing = there ? ListBookFiles(folder, state.SourceFiles, u"*.mp3"_s)
                                              : Result<BookListing>::Failure(ENOENT);
    const bool listed = listing.ok();
    if (!listed)
        state.SourceFiles = QStringList{QString()};
    state.SourceListing = listing.value;
    state.FileCount = std::int32_t(state.SourceFiles.size() - 1);
    if (withTags)
        ReadSourceTags(state);
    if (const QString notes = texts::ListingNotes(listing.value); !notes.isEmpty())
        PrintError(notes);
    // A book missing a disc is no book.
    if (!listing.value.unreadable.isEmpty())
        return kStopped;
    if (finishing || (listed && !state.SourceFiles.first().isEmpty()))
        return 0;
    if (!there)
        PrintError(u"Папка не найдена: "_s + ShownFileName(folder));
    else if (!listed)
        PrintError(texts::FolderUnreadable(folder, listing.error));
    else
        PrintError(u"mp3-файлов, в папке: \n"_s + folder + u"\nне обнаружено"_s);
    // Why a folder of other audio is no book.
    if (const QString other = texts::OtherAudioNote(listing.value); !other.isEmpty())
        PrintError(other);
    return kBadInput;
}

int Run(const cli::CliOptions& options)
{
    AppState& state = TheAppState();
    state.SourceDir = options.sourceDir;
    state.ResultDir = options.resultDir;
    state.Options.DeleteSource = options.move ? 1 : 0;
    state.Options.PlayInside = options.playlistInside ? 1 : 0;
    state.Options.HighPriority = options.highPriority ? 1 : 0;
    state.Options.TagOrder = options.tagOrder ? 1 : 0;
    state.Options.Retag = options.retag ? 1 : 0;

    // An interrupted run whose files have all arrived is finished without
    // its sources: a move that was cut short after the last one went.
    const QString bookFolder = JoinPath(state.ResultDir, options.bookName);
    const FoundPlan found = FindPlanFile(bookFolder, state.SourceDir);
    if (const int refused =
            ListSources(state, found.kind == FoundPlan::Ours, options.tagOrder || options.dryRun);
        refused != 0)
        return refused;

    if (const StartVerdict verdict = CheckStart(options.bookName, options.digits, options.extension,
                                                state.FileCount, options.playlistInside);
        !verdict.passed()) {
        PrintError(StartVerdictMessage(verdict, options.digits, state.FileCount));
        return kBadInput;
    }

    // An interrupted run keeps its plan's order (and says so); a fresh one
    // cannot be made in an order the tags do not give.
    if (options.tagOrder && found.kind != FoundPlan::Ours && state.FileCount > 0) {
        if (const TagOrder byTags =
                OrderByTags(state.SourceFiles, state.SourceTags, state.FileCount);
            !byTags.available()) {
            PrintError(byTags.unavailable);
            return kBadInput;
        }
    }

    // A rerun must not replace chapters silently: after a killed move they
    // exist nowhere else. Said here at once, for --dry-run too; the run asks
    // again under its lock.
    CommandLineQuestions questions(bookFolder, options.append, options.replace);
    QString missing;
    const std::optional<FinishedBook> book =
        options.append && found.kind == FoundPlan::None
            ? FindFinishedBook(state, options.bookName, PlaylistPath(state, options.bookName),
                               bookFolder, &missing)
            : std::nullopt;
    // --append into a book a chapter was deleted from: said as it is, not
    // answered with --replace, which would take the rest of the book too.
    if (!missing.isEmpty() && !options.replace) {
        PrintError(texts::BookIncomplete(options.bookName, missing));
        return kStopped;
    }
    switch (found.kind) {
    case FoundPlan::Damaged:
        // Another run may be writing that plan: the run says which it is,
        // under the book's lock.
        if (!options.dryRun)
            break;
        PrintError(texts::PlanDamaged(options.bookName, PlanFilePath(bookFolder)));
        return kStopped;
    case FoundPlan::None:
        if (const int entries = EarlierBookEntries(bookFolder); entries > 0 && !book) {
            if (options.move) {
                PrintError(texts::MoveReplacesNothing(options.bookName, entries));
                return kStopped;
            }
            if (!questions.ReplaceFiles(options.bookName, entries))
                return kStopped;
        }
        break;
    case FoundPlan::Ours:
        break;
    }

    if (options.dryRun && book) {
        if (!NumbersFit(book->files + state.FileCount, book->shape.digits)) {
            PrintError(texts::BookFull(options.bookName, state.FileCount, book->shape.digits));
            return kStopped;
        }
        PrintOutput(BookOrderText(state, options.bookName, QString::number(book->shape.digits),
                                  book->shape.extension, book->files));
        return kAllArrived;
    }
    if (options.dryRun) {
        PrintOutput(BookOrderText(state, options.bookName, options.digits, options.extension));
        if (const QString other = texts::OtherAudioNote(state.SourceListing); !other.isEmpty())
            PrintOutput(other);
        return kAllArrived;
    }

    cli::TerminalHost host;
    cli::CatchStopSignals();
    const RunSummary summary = RunBook(state, {host, host, questions}, options.bookName,
                                       options.digits, options.extension, found);
    switch (summary.outcome) {
    case RunSummary::AllArrived:
        return kAllArrived;
    case RunSummary::SomeFailed:
        return kSomeFailed;
    case RunSummary::Interrupted:
        // As a program ended by the signal would: 129 for SIGHUP, 130 for
        // SIGINT, 143 for SIGTERM.
        return 128 + cli::StopSignal();
    case RunSummary::Stopped:
    case RunSummary::NameTaken:
    case RunSummary::Declined:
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
    RaiseOpenFileLimit();

    SetSettingsFile(ResolveIniPath(AppFolder()));
    const SettingsLoad settings = Settings::Load(SettingsFile());
    // A file with a problem gives no result folder, only the reason why.
    const QString resultFolder = settings.ok() ? settings.values.ResultFolder : QString();
    // The arguments as file names travel: a folder named in CP1251 bytes is
    // still that folder.
    const QStringList arguments =
        QStringList{QCoreApplication::arguments().value(0)} + ProgramArguments(argc, argv);
    const cli::ParseOutcome parsed =
        cli::ParseCommandLine(arguments, resultFolder, settings.problem);
    if (!parsed.options) {
        if (parsed.exitCode == 0)
            PrintOutput(parsed.output);
        else
            PrintError(parsed.output);
        return cli::FinishOutput(parsed.exitCode);
    }
    return cli::FinishOutput(Run(*parsed.options));
}
