// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frmMain.h"

#include "app/BarPicture.h"
#include "app/WindowRun.h"
#include "core/AppState.h"
#include "core/BookNaming.h"
#include "core/PlanCheck.h"
#include "core/RunTexts.h"
#include "core/SourceTags.h"
#include "core/StartCheck.h"
#include "core/SubProcess.h"
#include "services/listing/SubScanDir.h"
#include "services/names/FuncExclussionSimbols.h"
#include "services/paths/FuncDelSlesh.h"
#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/program/Arguments.h"
#include "services/settings/Settings.h"
#include "services/text/OpinSaving.h"
#include "windows/Appearance.h"
#include "windows/FRMH.h"
#include "windows/ModMessage.h"
#include "windows/ModalWindow.h"
#include "windows/QtEventPump.h"
#include "windows/Twips.h"
#include "windows/Vexod.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

const QString kNot = u"not"_s;

// How often a quit asked before the event loop runs looks for it.
constexpr int kQuitRetryMs = 20;

bool ModifierHeld(const QKeyEvent* event)
{
    return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}

// "Обнаружено 12 mp3-файлов.", or with the discs they lie in:
// "Обнаружено 214 mp3-файлов в 12 папках."
QString FoundText(std::int32_t files, int discs)
{
    QString text = u"Обнаружено "_s + QString::number(files) + u" mp3-файлов"_s;
    if (discs > 0) {
        const bool one = discs % 10 == 1 && discs % 100 != 11; // в 1 (21, 101) папке
        text += u" в "_s + QString::number(discs) + (one ? u" папке"_s : u" папках"_s);
    }
    return text + u'.';
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(TheAppState())
{
    setObjectName(u"frmMain"_s);
    setWindowIcon(WindowIcon());
    ModalWindow::SetMainWindow(this);
    setFixedSize(TwipSize(kClientTwips.width(), kClientTwips.height()));
    setAcceptDrops(true);
    QFont interfaceFont = font();
    interfaceFont.setPointSize(8);
    setFont(interfaceFont);
    BuildLayout();
    Load();
    WhenDestroyedOutright(this, [this] { EndWithoutWindow(); });
}

void frmMain::Load()
{
    // The window takes what the file holds, whatever is wrong with it.
    const Settings settings = Settings::Load(state_.IniPath()).values;
    state_.ResultDir = settings.ResultFolder;
    state_.SourceDir = settings.SourceFolder;
    PlayCheck_->setChecked(settings.PlayInside);
    DelCheck_->setChecked(settings.DeleteSource);
    PriorCheck_->setChecked(settings.HighPriority);
    state_.Options.PlayInside = PlayCheck_->isChecked() ? 1 : 0;
    state_.Options.DeleteSource = DelCheck_->isChecked() ? 1 : 0;
    state_.Options.HighPriority = PriorCheck_->isChecked() ? 1 : 0;
    if (state_.SourceDir.isEmpty())
        state_.SourceDir = state_.ResultDir;
    state_.StdExtensions = {u"gkf"_s, u"mp3"_s, u"gkl"_s};
    BookCounter_ = 1;
    Vext_->setText(state_.StdExtensions[0]);
    Namep_->setEnabled(false);
    Prop_->setEnabled(false);
    ButtStart_->setEnabled(false);
}

void frmMain::Open()
{
    if (!FolderExists(state_.SourceDir))
        state_.SourceDir = ParentFolder(state_.SourceDir);
    const QString answer = OpenDir(state_.SourceDir, u"Открыть папку с mp3-файлами."_s);
    activateWindow();
    ButtOpen_->setFocus();
    if (answer.isEmpty())
        return;
    OpenFolder(answer);
}

void frmMain::OpenFolder(const QString& folder)
{
    state_.SourceDir = folder;
    // What F2 chose holds for the folder it was chosen for.
    state_.Options.TagOrder = 0;
    state_.Options.Retag = 0;
    const Result<BookListing> listed =
        ListBookFiles(state_.SourceDir, state_.SourceFiles, u"*.mp3"_s);
    // The picker only returns folders it could read; one gone since then
    // holds no MP3 files either.
    if (!listed.ok())
        state_.SourceFiles = QStringList{QString(), QString()};
    state_.SourceListing = listed.value;
    state_.FileCount = std::int32_t(state_.SourceFiles.size() - 1);
    // Only F2 shows or follows the tags: it reads them, once per listing.
    state_.SourceTags.clear();
    // The audio left out comes first, right under the count it is not in.
    QStringList noteLines{texts::OtherAudioNote(listed.value), texts::ListingNotes(listed.value)};
    noteLines.removeAll(QString());
    const QString notes = noteLines.join(u"\r\n"_s);
    if (state_.SourceFiles.first().isEmpty() || state_.FileCount == 0) {
        // A move cut short after its last file left the folder empty: its
        // book is finished from here, the one place the user can name it.
        if (const QString book = BookAwaitingItsPlaylist(state_.ResultDir, state_.SourceDir);
            !book.isEmpty() && ShowMessage(texts::FinishQuestion(book), 83, kNot) == 1) {
            state_.SourceFiles = QStringList{QString()};
            state_.FileCount = 0;
            Namet_->setText(book);
            RunTheBook(book, true);
            return;
        }
        ShowMessage(u"mp3-файлов, в папке: \r\n"_s + state_.SourceDir + u"\r\nне обнаружено"_s +
                        (notes.isEmpty() ? QString() : u"\r\n"_s + notes),
                    33, u"Это как понимать?"_s);
        return;
    }
    ShowMessage(state_.SourceDir + u"\r\n"_s + FoundText(state_.FileCount, listed.value.discs) +
                    (notes.isEmpty() ? QString() : u"\r\n"_s + notes),
                97, kNot);
    Namet_->setText(ProposedBookName(BookCounter_));
    // A digit count too small for this book is raised to the least that fits;
    // the user can still change it.
    if (const int least = int(QString::number(state_.FileCount).size());
        Numet_->text().toInt() < least)
        Numet_->setText(QString::number(least));
    Namep_->setEnabled(true);
    Namet_->setFocus();
    ButtStart_->setEnabled(true);
    (void)SaveSourceFolder(
        ParentFolder(state_.SourceDir)); // unsaved, Open starts elsewhere next time
}

bool frmMain::PassesStartVerdicts(FocusOnlyRefusal quiet)
{
    const StartVerdict verdict = CheckStart(Namet_->text(), Numet_->text(), Vext_->text(),
                                            state_.FileCount, state_.Options.PlayInside == 1);
    const auto refuse = [&](QLineEdit* box) {
        ShowMessage(StartVerdictMessage(verdict, Numet_->text(), state_.FileCount), 1, kNot);
        box->setFocus();
        return false;
    };
    const auto refuseQuietly = [&](QLineEdit* box) {
        if (quiet == FocusOnlyRefusal::Explained)
            return refuse(box);
        box->setFocus();
        return false;
    };
    switch (verdict.kind) {
    case StartVerdict::Passed:
        return true;
    case StartVerdict::ForbiddenChar:
    case StartVerdict::NameTooLong:
    case StartVerdict::NameEndsWithDotOrSpace:
    case StartVerdict::OutsidePlaylistCodePage:
        return refuse(Namet_);
    case StartVerdict::ExtensionDotOrSpace:
    case StartVerdict::ExtensionOutsideCodePage:
        return refuse(Vext_);
    case StartVerdict::NameTooShort:
        return refuseQuietly(Namet_);
    case StartVerdict::BadDigitCount:
        return refuseQuietly(Numet_);
    }
    return false;
}

void frmMain::Start()
{
    if (PassesStartVerdicts())
        RunTheBook(Namet_->text(), false);
}

void frmMain::RunTheBook(const QString& bookName, bool resumeAgreed)
{
    QtEventPump pump;
    WindowRun run(*this, stopRequested_);
    if (resumeAgreed)
        run.AgreeToResume();
    stopRequested_ = windowGone_;
    running_ = true;
    const RunSummary summary =
        RunBook(state_, {run, pump, run}, bookName, Numet_->text(), Vext_->text());
    running_ = false;
    BookCounter_ = NextBookCounter(bookName, BookCounter_);
    switch (summary.outcome) {
    case RunSummary::Stopped:
        break;
    case RunSummary::NameTaken:
    case RunSummary::Declined:
        // Nothing was touched: the book is as Ready as before, under another name perhaps.
        Namet_->setFocus();
        break;
    case RunSummary::Interrupted:
        // Enter goes on with the stopped book.
        ButtStart_->setFocus();
        break;
    case RunSummary::AllArrived:
    case RunSummary::SomeFailed:
        // A finished run disabled whatever had the focus; the next step is Open.
        ButtOpen_->setFocus();
        break;
    }
    if (closeAfterRun_)
        Quit();
}

void frmMain::Quit()
{
    close();
}

void frmMain::QuitOnceTheLoopRuns()
{
    // Qt drops a quit that comes before the event loop runs (a close while
    // start-up's message was answered): the program would run on, windowless.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::quit();
        return;
    }
    // A timer fires in any wait for a box too, which is no loop yet.
    QTimer::singleShot(kQuitRetryMs, this, &frmMain::QuitOnceTheLoopRuns);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The owner of a box is disabled, but a window manager still closes it:
    // the box is answered first, and then nothing of the close is left.
    if (ModalWindow::AnyShown()) {
        event->ignore();
        return;
    }
    // A run is never cut off in a file: asked to stop, it finishes the file
    // in progress, keeps its plan, and the window closes after its message.
    if (running_) {
        AskToStop();
        closeAfterRun_ = stopRequested_;
        event->ignore();
        return;
    }
    event->accept();
    QuitOnceTheLoopRuns();
}

void frmMain::EndWithoutWindow()
{
    windowGone_ = true;
    // As a close after "Дда" to the stop question: the file in progress is
    // finished, the plan stays, the run's last message is shown, then the
    // program ends.
    if (running_) {
        stopRequested_ = true;
        closeAfterRun_ = true;
        return;
    }
    // A box up now is answered first, as a close waits for it.
    if (ModalWindow::AnyShown()) {
        QTimer::singleShot(kQuitRetryMs, this, &frmMain::EndWithoutWindow);
        return;
    }
    close();
}

void frmMain::AskToStop()
{
    if (askingToStop_ || stopRequested_)
        return;
    const QScopedValueRollback<bool> asking(askingToStop_, true);
    stopRequested_ = ShowMessage(u"Остановить запись книги?"_s, 83, kNot) == 1;
}

QString frmMain::DroppedFolder(const QMimeData* data) const
{
    if (running_ || !Buttop_->isEnabled() || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return {};
    return FolderToOpen(ProgramPath(url.toLocalFile()));
}

void frmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFolder(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event)
{
    const QString folder = DroppedFolder(event->mimeData());
    if (folder.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    OpenFolder(folder);
}

void frmMain::ExtensionKey(int key)
{
    const auto& standard = state_.StdExtensions;
    const QString text = Vext_->text();
    const bool up = key == Qt::Key_Up;
    for (int i = 0; i < 3; ++i) {
        if (text == standard[i]) {
            Vext_->setText(standard[up ? (i + 2) % 3 : (i + 1) % 3]);
            return;
        }
    }
    if (!CustomExtension_.isEmpty() && text == CustomExtension_)
        Vext_->setText(up ? standard[2] : standard[0]);
}

bool frmMain::ExtensionKnown(const QString& text) const
{
    const auto& standard = state_.StdExtensions;
    return std::find(standard.begin(), standard.end(), text) != standard.end() ||
           text == CustomExtension_;
}

void frmMain::ExtensionCheck()
{
    const QString text = Vext_->text();
    const QScopedValueRollback<bool> guard(checkingExtension_, true);
    const auto refuse = [this](const QString& message) {
        ShowMessage(message, 1, kNot);
        Vext_->setFocus();
        ButtStart_->setEnabled(false);
    };
    // A separator in the extension would put the files somewhere else.
    if (const QString ch = FindForbiddenChar(text); !ch.isEmpty()) {
        refuse(u"Символ \""_s + ch + u"\" не может присутствовать в расширении файла!"_s);
        return;
    }
    // Refused before the question: no player reads what the card would keep.
    if (!ExtensionEndsAName(text)) {
        refuse(StartVerdictMessage({StartVerdict::ExtensionDotOrSpace, {}}, {}, 0));
        return;
    }
    if (ExtensionKnown(text)) {
        ButtStart_->setEnabled(true);
        return;
    }
    const int answer =
        ShowMessage(u"Вы уверены, что ваш плейер поддерживает "_s + text + u"?"_s, 67, kNot);
    if (answer == 2) {
        Vext_->setFocus();
        ButtStart_->setEnabled(false);
        return;
    }
    CustomExtension_ = text;
    PlayCheck_->setFocus();
}

void frmMain::DigitKey(int key)
{
    const std::optional<QString> next = StepDigitCount(
        Numet_->text(), key == Qt::Key_Up ? StepKey::Up : StepKey::Down, false, state_.FileCount);
    if (next)
        Numet_->setText(*next);
}

void frmMain::OptionClicked(QCheckBox* box, OpResult (*save)(bool on), std::int16_t& flag)
{
    // Unsaved, the option still holds until the program ends.
    (void)save(box->isChecked());
    flag = box->isChecked() ? 1 : 0;
}

void frmMain::Help()
{
    // Beside the program (a build tree, a portable copy), else where an
    // installed program's data lies.
    for (const QString& path :
         {state_.AppDir + u"ReadMe.txt"_s, state_.AppDir + u"../share/tallyfold/ReadMe.txt"_s}) {
        const QFileInfo help(path);
        if (!help.isFile() || help.isHidden())
            continue;
        // An unreadable help file is as good as none.
        if (const Result<QString> text = ReadTextFile(path); text.ok()) {
            VEXH(text.value, u"Помощь"_s);
            return;
        }
    }
    ShowMessage(u"Файл помощи не найден."_s, 2, kNot);
}

void frmMain::ShowOrder()
{
    // Only an opened folder with files has an order, and only until a run
    // used it (the settings panel is enabled from Open to the next Start).
    if (running_ || !Namep_->isEnabled() || state_.FileCount <= 0 ||
        state_.SourceFiles.value(0).isEmpty())
        return;
    if (!PassesStartVerdicts(FocusOnlyRefusal::Explained))
        return;
    if (state_.SourceTags.size() != state_.FileCount)
        ReadSourceTags(state_);
    VEXOrder(state_, Namet_->text(), Numet_->text(), Vext_->text());
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == Vext_ && !checkingExtension_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A click on Quit is on the way out: no question, and nothing starts
        // with an extension that was never asked about.
        if (reason == Qt::MouseFocusReason && QApplication::focusWidget() == ButtQuit_) {
            if (!ExtensionKnown(Vext_->text()))
                ButtStart_->setEnabled(false);
            return false;
        }
        // Only leaving the box counts, not another window taking the focus.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ExtensionCheck();
        return false;
    }
    // Alt+В belongs to "&Высокий приоритет" and "&Выход". While the check box
    // is disabled (Idle) the shortcut would press Quit at once; it moves the
    // focus there instead, as it does between the two in Ready.
    if (event->type() == QEvent::Shortcut && watched == ButtQuit_ && !PriorCheck_->isEnabled()) {
        ButtQuit_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (ModifierHeld(key))
        return false;
    switch (key->key()) {
    case Qt::Key_F1:
        Help();
        return true;
    case Qt::Key_Escape:
        if (!running_)
            return false;
        AskToStop();
        return true;
    case Qt::Key_F2:
        ShowOrder();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (watched == Vext_) {
            ExtensionKey(key->key());
            return true;
        }
        if (watched == Numet_) {
            DigitKey(key->key());
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Start is the default button; a focused button takes Enter itself.
        if (qobject_cast<QPushButton*>(watched) || !ButtStart_->isEnabled() ||
            !Buttop_->isEnabled())
            return false;
        ButtStart_->setFocus(Qt::OtherFocusReason); // leaving Vext checks the extension
        if (ButtStart_->isEnabled())
            ButtStart_->click();
        return true;
    default:
        return false;
    }
}

} // namespace tallyfold
