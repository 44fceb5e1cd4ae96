// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's handlers as a user meets them.
#include "FileFixtures.h"
#include "ModalDriver.h"
#include "PlanFixtures.h"
#include "ReportBook.h"
#include "ScaledFaces.h"
#include "TestMain.h"
#include "app/BarPicture.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "core/PlanFile.h"
#include "services/listing/SubScanDir.h"
#include "services/platform/PosixCalls.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"
#include "services/tags/TrackTags.h"
#include "windows/Controls.h"
#include "windows/ScreenFit.h"
#include "windows/Twips.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <functional>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// A key as a person presses it: not within the moment after a box closed,
// when the window ignores keys meant for the box.
void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    WaitUntilKeysReach(widget);
    QTest::keyClick(widget, key, modifiers);
}

// F2's rows as the viewer's list holds them, a line each.
QString OrderRows(QWidget* viewer)
{
    // Read from the model and not the view, so rows scrolled out of sight count too.
    const QAbstractItemModel* rows = viewer->findChild<QListView*>(u"Ordert"_s)->model();
    QStringList lines;
    for (int row = 0; row < rows->rowCount(); ++row)
        lines.append(rows->index(row, 0).data().toString());
    return lines.join(u'\n');
}

const QString kPickerTitle = u"Открыть папку с mp3-файлами."_s;

// Chooses the entry name in the picker that Open shows, and OK.
void PickFolder(const QString& name)
{
    // This only registers the answer; the picker comes up later, so a test calls PickFolder before
    // Open.
    When(kPickerTitle, AlwaysReady, [name](QWidget* picker) {
        auto* list = picker->findChild<QListWidget*>(u"DirList"_s);
        // OK is pressed even when the name is not listed, so that the picker is not left waiting
        // for a choice. The test's own comparisons then show that another folder was taken.
        const auto found = list->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            list->setCurrentItem(found.first());
        picker->findChild<QPushButton*>(u"Buttok"_s)->click();
    });
}

// Records the next message box titled title (if any comes within a short
// while) and answers it with button.
struct SeenMessage
{
    // Empty until a box has been answered, so a comparison with the expected text also fails when
    // none came.
    QString text;
    // Set when the waiting time ran out without a box. Tests that expect silence check that it is
    // true.
    bool timedOut = false;
};

// Call it before the action that opens the box, because that action may not return until the box
// is answered. seen is kept as a bare pointer and must outlive both the box and the timeout.
// Buttons count from 1, so button 2 is Mbutt2.
void Expect(const QString& title, SeenMessage* seen, int button = 1, int timeoutMs = 20000)
{
    When(
        title, MessageBoxSettled,
        [seen, button](QWidget* box) {
            // The text is read before the key goes out, since the key dismisses the box.
            seen->text = box->findChild<QTextEdit*>(u"Mtext"_s)->toPlainText();
            QTest::keyClick(box->findChild<QPushButton*>(u"Mbutt%1"_s.arg(button)), Qt::Key_Return);
        },
        &seen->timedOut, timeoutMs);
}

} // namespace

// Drives a real main window against a throwaway folder. init() gives each test function and each
// data row a new folder, state, settings file and window, and cleanup() checks that no box was
// left open. Answers to modal boxes are registered first, then the action is called, then the
// messages, files, focus and counter are compared.
class MainWindowTest : public QObject
{
    Q_OBJECT
private:
    // Owns the folder tree of the current test; replacing it in init() removes the tree of the
    // test before.
    std::unique_ptr<QTemporaryDir> dir_;
    // Ends with a slash, so relative paths are simply appended to it.
    QString root_;
    // A reference to the state the window itself works on: what a test sets here the window sees,
    // and the other way round.
    AppState& state_ = TheAppState();
    std::unique_ptr<frmMain> window_;

    // Writes 1.mp3 to files.mp3, each 3000 bytes from Pattern(k), so a copy's bytes tell which
    // source it came from. With files 0 only the folder is made.
    void MakeSources(const QString& folder, int files)
    {
        QDir().mkpath(root_ + folder);
        for (int k = 1; k <= files; ++k)
            WriteBytes(root_ + folder + u"/%1.mp3"_s.arg(k), Pattern(k, 3000));
    }

    // The report's two-CD book named by title, opened as Book7.
    void OpenedReportBook()
    {
        QDir().mkpath(root_ + u"src"_s);
        WriteReportBook(root_ + u"src/"_s, ReportNames::ByTitle);
        // The answer has to be waiting before OpenFolder, which reports its count in a box of this
        // title.
        PressInMessage(u"Сообщение."_s, 1);
        window_->OpenFolder(root_ + u"src/"_s);
        window_->Namet()->setText(u"Book7"_s);
    }

    // As after an Open of folder: the files listed and the window Ready.
    void OpenedBook(const QString& folder)
    {
        state_.SourceDir = root_ + folder + u'/';
        QVERIFY(ListFiles(state_.SourceDir, state_.SourceFiles, u"*.mp3"_s).ok());
        // The list holds one entry more than there are files: three sources make four entries and
        // a FileCount of 3.
        state_.FileCount = std::int32_t(state_.SourceFiles.size() - 1);
        // A window just loaded has Namep and ButtStart disabled; a real Open would have enabled
        // them.
        window_->Namep()->setEnabled(true);
        window_->ButtStart()->setEnabled(true);
    }

    // Reads the file anew at each call, so a test sees what has reached the disk and not what the
    // window remembers.
    QString Ini() const { return QString::fromUtf8(ReadBytes(state_.IniPath())); }

    // A row of startVerdicts_data, checked after press (Start or F2): its
    // message (or none) and focus, and neither a run nor the order viewer.
    // F2 (explained) says why a name is too short or a digit count does not
    // fit, where Start only moves the focus.
    void CheckVerdict(const std::function<void()>& press, bool explained = false)
    {
        QFETCH(QString, name);
        QFETCH(QString, digits);
        QFETCH(QString, extension);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The rows hold Start's view, where an empty message means a silent focus move. For F2 the
        // missing text is filled in here from the row's focus: digits 9 gives the text with "9" in
        // it and the range 1 to 8.
        if (explained && message.isEmpty() && focus == u"Numet"_s)
            message = u"Недопустимое число знаков: \""_s + digits +
                      u"\". Для 3 файлов допустимо от 1 до 8."_s;
        if (explained && message.isEmpty() && focus == u"Namet"_s)
            message = u"Имя книги должно содержать не менее 5 символов."_s;
        MakeSources(u"src"_s, 3);
        OpenedBook(u"src"_s);
        window_->Namet()->setText(name);
        window_->Numet()->setText(digits);
        // No row expects the focus on ButtOpen, so a verdict that fails to move it is noticed.
        window_->ButtOpen()->setFocus();
        window_->Vext()->setText(extension); // as if the box had not been left
        SeenMessage seen;
        // A row without a message waits only 300 ms to see that none comes; one with a message may
        // take up to 20 seconds.
        Expect(u"Ошибка!"_s, &seen, 1, message.isEmpty() ? 300 : 20000);
        // Becomes true when no order viewer appears in time. Should one appear, the handler closes
        // it, so the press does not hang.
        bool noViewer = false;
        When(
            u"Порядок файлов"_s, AlwaysReady, [](QWidget* viewer) { viewer->close(); }, &noViewer,
            300);
        press();
        // Longer than both 300 ms waits, so their flags are settled before they are read.
        QTest::qWait(400);
        QVERIFY(noViewer);
        if (message.isEmpty())
            QVERIFY(seen.timedOut);
        else
            QCOMPARE(seen.text, message);
        QTRY_COMPARE(window_->focusWidget()->objectName(), focus);
        // A refused start leaves no trace: nothing in the result folder, and the counter still at
        // 1.
        QCOMPARE(Entries(root_ + u"res"_s), QStringList());
        QCOMPARE(window_->BookCounter(), std::int16_t(1));
    }

private slots:
    // The order matters: folders first, then a blank state with its AppDir, then the settings file
    // inside it, and the window last, because it reads the settings while it is being made.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->path() + u'/';
        QDir().mkpath(root_ + u"app"_s);
        QDir().mkpath(root_ + u"res"_s);
        // Assigns through the reference, so the shared state is wiped of what the test before left
        // in it.
        state_ = AppState();
        state_.AppDir = root_ + u"app/"_s;
        SetSettingsFile(state_.AppDir + u"Tallyfold.ini"_s);
        QVERIFY(WriteFirstRunDefaults(root_).ok());
        // Replaces the default result folder, so that books land in res and Entries(res) shows
        // just what a run made.
        QVERIFY(IniWrite(state_.IniPath(), u"General"_s, u"rezult"_s, root_ + u"res/"_s).ok());
        window_ = std::make_unique<frmMain>();
        window_->show();
        window_->activateWindow();
        // Keys and focus checks need an active window, and showing one does not make it active at
        // once.
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }));
    }

    void cleanup()
    {
        // Comes first: a fault left in place would reach the following tests. Qt Test calls
        // cleanup() after a failed test too.
        posix::SetFaultHook({});
        // A box nobody answered fails the test that opened it, not some later one.
        QCOMPARE(VisibleWindowsOtherThan(window_.get()), 0);
        window_.reset();
    }

    // The window init() made, before any folder is opened: defaults are filled in, and of the
    // actions checked here only Buttop is enabled. Other tests rely on this starting point when
    // they enable the rest by hand.
    void loadLeavesTheWindowIdle()
    {
        QCOMPARE(state_.ResultDir, root_ + u"res/"_s);
        QCOMPARE(state_.SourceDir, root_);
        QCOMPARE(window_->Vext()->text(), u"gkf"_s);
        QCOMPARE(window_->Numet()->text(), u"4"_s);
        QVERIFY(!window_->Namep()->isEnabled());
        QVERIFY(!window_->Prop()->isEnabled());
        QVERIFY(!window_->ButtStart()->isEnabled());
        QVERIFY(window_->Buttop()->isEnabled());
        QCOMPARE(window_->BookCounter(), std::int16_t(1));
        // The icon the menus show, from the program's resources.
        QCOMPARE(window_->windowIcon().availableSizes().size(), 4);
    }

    // The rows serve both Start and F2, through orderAppliesStartsVerdictsFirst_data. Each breaks
    // one rule, except the one with two faults, which fixes the order in which they are reported.
    void startVerdicts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("focus");
        QTest::newRow("forbidden character")
            << u"Bo:ok1"_s << u"4"_s << u"gkf"_s
            << u"Недопустимое имя книги!\nСимвол \":\" не может присутствовать в имени папки!"_s
            << u"Namet"_s;
        // One short of the smallest length; the five characters of "Book1" in the rows below are
        // enough.
        QTest::newRow("four characters")
            << u"Book"_s << u"4"_s << u"gkf"_s << QString() << u"Namet"_s;
        QTest::newRow("digit count 9")
            << u"Book1"_s << u"9"_s << u"gkf"_s << QString() << u"Numet"_s;
        // The number is within range, but the box may hold one character only.
        QTest::newRow("two characters")
            << u"Book1"_s << u"04"_s << u"gkf"_s << QString() << u"Numet"_s;
        QTest::newRow("line break")
            << u"Book\n7x"_s << u"4"_s << u"gkf"_s
            << u"Недопустимое имя книги!\nСимвол \"\n\" не может присутствовать в имени папки!"_s
            << u"Namet"_s;
        // The playlist beside the book carries the name in CP1251.
        QTest::newRow("not in CP1251, playlist beside")
            << u"Pokémon Книга"_s << u"4"_s << u"gkf"_s
            << u"Символ \"é\" нельзя записать в плей лист."_s << u"Namet"_s;
        // Both the name and the digit count are wrong here, and the name is reported first.
        QTest::newRow("not in CP1251, before a bad digit count")
            << u"Pokémon Книга"_s << u"9"_s << u"gkf"_s
            << u"Символ \"é\" нельзя записать в плей лист."_s << u"Namet"_s;
        // The folder and the playlist would disagree on a card.
        QTest::newRow("ends with a dot")
            << u"Book1."_s << u"4"_s << u"gkf"_s
            << u"Имя книги не может кончаться точкой или пробелом!"_s << u"Namet"_s;
        // 127 Cyrillic letters take 254 bytes in UTF-8, which alone would fit into 255. The
        // playlist's ".m3u" brings its name to at least 258.
        QTest::newRow("too long for a folder entry")
            << QString(127, u'Я') << u"4"_s << u"gkf"_s
            << u"Слишком длинное имя книги!\nНе больше 255 байт в имени папки и плей листа."_s
            << u"Namet"_s;
        // Windows would write 0001.gk while the playlist names 0001.gk.
        QTest::newRow("extension ending with a dot")
            << u"Book1"_s << u"4"_s << u"gk."_s
            << u"Расширение не может содержать точку или кончаться пробелом!"_s << u"Vext"_s;
        QTest::newRow("extension of a space")
            << u"Book1"_s << u"4"_s << u" "_s
            << u"Расширение не может содержать точку или кончаться пробелом!"_s << u"Vext"_s;
    }

    void startVerdicts()
    {
        CheckVerdict([this] { window_->Start(); });
    }

    // Stops a run with Esc, checks what is left on disk, then starts again and finishes the same
    // book. Both halves share one window, as what the first leaves in it is part of the test.
    void escDuringARunAsksAndStopsAfterTheFileInProgress()
    {
        // Enough files for the run to be still going when the timer first sees a percentage.
        MakeSources(u"src"_s, 200);
        OpenedBook(u"src"_s);
        window_->Namet()->setText(u"Book7"_s);
        // Esc once the run is under way, as a user presses it.
        QTimer esc;
        // Polls every millisecond from inside the run's own event handling, since Start does not
        // return before the run has ended. Esc goes out only once a percentage shows, that is,
        // when the run has really begun.
        QObject::connect(&esc, &QTimer::timeout, window_.get(), [&] {
            if (window_->running() && window_->Prot()->text().endsWith(u'%')) {
                // Stopped before the key is pressed: events handled during the press could fire
                // the timer again and send a second Esc.
                esc.stop();
                Press(window_.get(), Qt::Key_Escape);
            }
        });
        esc.start(1);
        QString question;
        PressInMessage(u"Вопрос"_s, 1, &question);
        // Asked for, a stop is no error.
        SeenMessage done;
        Expect(u"Сообщение."_s, &done);
        window_->Numet()->setText(u"3"_s);
        window_->Vext()->setText(u"mp3"_s);
        window_->Start();
        QCOMPARE(question, u"Остановить запись книги?"_s);
        QVERIFY2(
            done.text.endsWith(u"Запись книги остановлена. Нажмите Старт, чтобы продолжить."_s),
            qPrintable(done.text));
        const QStringList made = Entries(root_ + u"res/Book7"_s);
        QVERIFY(made.contains(u".tallyfold-plan"_s));
        // The plan file is one of the entries. More than 1 means at least one chapter was written,
        // and less than 201 means that not all 200 were.
        QVERIFY2(made.size() > 1 && made.size() < 201, qPrintable(QString::number(made.size())));
        // The playlist stands for a finished book, so a stopped run must not leave one.
        QVERIFY(!QFileInfo::exists(root_ + u"res/BOOK_007.m3u"_s));
        QVERIFY(window_->isVisible()); // Esc stops the run, not the program
        QVERIFY(window_->Buttop()->isEnabled());

        // Ready as it was, and Start goes on with the same book.
        QVERIFY(window_->Namep()->isEnabled());
        QVERIFY(window_->ButtStart()->isEnabled());
        QTRY_COMPARE(window_->focusWidget(), window_->ButtStart());
        // Three boxes checked in one go: "Book7", "3" and "mp3" joined.
        QCOMPARE(window_->Namet()->text() + window_->Numet()->text() + window_->Vext()->text(),
                 u"Book73mp3"_s);
        // The title is the same as for the Esc question, but this one offers to go on with the
        // interrupted book.
        PressInMessage(u"Вопрос"_s, 1, &question);
        Expect(u"Сообщение."_s, &done);
        window_->Start();
        QVERIFY2(question.startsWith(u"Запись книги \"Book7\" была прервана"_s),
                 qPrintable(question));
        QCOMPARE(done.text, u"Сохранено успешно 200mp3-файлов!"_s);
        // Exactly 200 entries, hidden ones included, so the plan file is gone once the book is
        // complete.
        QCOMPARE(Entries(root_ + u"res/Book7"_s).size(), 200);
    }

    // The Cyrillic letter with Alt, pressed on an idle window, acts as a focus key for ButtQuit
    // and must not trigger it.
    void altVInIdleMovesTheFocusToQuitAndDoesNotQuit()
    {
        window_->ButtOpen()->setFocus();
        // QTest's own key names are ASCII only: the key and its text as the
        // keyboard gives them.
        QTest::sendKeyEvent(QTest::Click, window_.get(), Qt::Key(u'В'), u"в"_s, Qt::AltModifier);
        // Gives a close that was wrongly started the time to take effect before the window is
        // checked.
        QTest::qWait(50);
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->focusWidget(), window_->ButtQuit());
    }

    // Start checks the extension against CP1251 as well as the name: a file system would take the
    // letter, the playlist cannot.
    void anExtensionThePlaylistCannotHoldIsRefused()
    {
        MakeSources(u"src"_s, 1);
        OpenedBook(u"src"_s);
        window_->Namet()->setText(u"Book1"_s);
        window_->Vext()->setText(u"ā"_s); // as if confirmed as the user's own
        SeenMessage seen;
        Expect(u"Ошибка!"_s, &seen);
        window_->Start();
        QCOMPARE(seen.text, u"Символ \"ā\" нельзя записать в плей лист."_s);
        QTRY_COMPARE(window_->focusWidget()->objectName(), u"Vext"_s);
        QCOMPARE(Entries(root_ + u"res"_s), QStringList());
    }

    void anEarlierBookIsReplacedOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter: Нет has the focus") << false;
        QTest::newRow("Дда") << true;
    }

    // The old file stands without a plan or a playlist, which leads to the question about
    // replacing it. The row decides the answer, and the contents of 0001.gkf show whether it was
    // obeyed.
    void anEarlierBookIsReplacedOnlyWhenTheUserSaysSo()
    {
        QFETCH(bool, yes);
        MakeSources(u"src"_s, 2);
        OpenedBook(u"src"_s);
        QDir().mkpath(root_ + u"res/Book1"_s);
        // Contents unlike any Pattern, so kept and replaced files cannot be confused.
        WriteBytes(root_ + u"res/Book1/0001.gkf"_s, "yesterday's book");
        window_->Namet()->setText(u"Book1"_s);
        QString question;
        // Yes is pressed by its number. For no, Enter goes to whichever button has the focus,
        // which proves that the default answer is the harmless one.
        if (yes)
            PressInMessage(u"Вопрос"_s, 1, &question);
        else
            When(u"Вопрос"_s, MessageBoxSettled, [&](QWidget* box) {
                question = box->findChild<QTextEdit*>(u"Mtext"_s)->toPlainText();
                QTest::keyClick(box->focusWidget(), Qt::Key_Return);
            });
        SeenMessage done;
        // After no, a success message would be wrong, so the wait for it is kept short and has to
        // run out.
        Expect(u"Сообщение."_s, &done, 1, yes ? 20000 : 300);
        window_->Start();
        QTRY_VERIFY(!question.isEmpty());
        QCOMPARE(question, u"Папка книги \"Book1\" уже содержит файлы (1). Заменить их?"_s);
        if (yes) {
            QTRY_COMPARE(done.text, u"Сохранено успешно 2gkf-файлов!"_s);
            QCOMPARE(ReadBytes(root_ + u"res/Book1/0001.gkf"_s), Pattern(1, 3000));
            return;
        }
        QTest::qWait(400);
        QVERIFY(done.timedOut);
        // The refusal left the old book's bytes alone, and the focus goes to the name, where the
        // user can choose another.
        QCOMPARE(ReadBytes(root_ + u"res/Book1/0001.gkf"_s), QByteArray("yesterday's book"));
        QTRY_COMPARE(window_->focusWidget()->objectName(), u"Namet"_s);
        QVERIFY(window_->ButtStart()->isEnabled()); // still Ready
    }

    // A finished book is offered the new files first; "Дда" adds them
    // after its own.
    void newFilesAreAddedToAFinishedBookWhenTheUserSaysSo()
    {
        MakeSources(u"src"_s, 2);
        OpenedBook(u"src"_s);
        QDir().mkpath(root_ + u"res/Book1"_s);
        WriteBytes(root_ + u"res/Book1/001.gkf"_s, "yesterday's chapter");
        // Unlike in the replace test there is a playlist naming the file, and the question becomes
        // one about adding.
        WriteBytes(root_ + u"res/BOOK_001.m3u"_s, "#EXTM3U\r\nBook1\\001.gkf\r\n");
        window_->Namet()->setText(u"Book1"_s);
        // Three digits, matching the 001.gkf already there.
        window_->Numet()->setText(u"3"_s);
        QString question;
        PressInMessage(u"Вопрос"_s, 1, &question);
        SeenMessage done;
        Expect(u"Сообщение."_s, &done);
        window_->Start();
        QTRY_COMPARE(done.text, u"Сохранено успешно 2gkf-файлов!"_s);
        QCOMPARE(question, u"Папка книги \"Book1\" уже содержит книгу (1 файлов). Добавить новые "
                           u"файлы в её конец?"_s);
        QCOMPARE(Entries(root_ + u"res/Book1"_s),
                 (QStringList{u"001.gkf"_s, u"002.gkf"_s, u"003.gkf"_s}));
        QCOMPARE(ReadBytes(root_ + u"res/Book1/001.gkf"_s), QByteArray("yesterday's chapter"));
        // Numbering goes on after the book's last file: source 1 becomes 002 and source 2 becomes
        // 003.
        QCOMPARE(ReadBytes(root_ + u"res/Book1/003.gkf"_s), Pattern(2, 3000));
    }

    // Builds by hand what a broken-off run leaves: a plan for three files and only the first of
    // them copied. Start has to recognise it, count 1 of 3 and copy the rest.
    void anInterruptedRunIsFinishedWhenTheUserSaysSo()
    {
        MakeSources(u"src"_s, 3);
        OpenedBook(u"src"_s);
        window_->Namet()->setText(u"Book1"_s);
        // A copy cut short after its first file.
        const PlanFile plan = NumberedPlan(state_.SourceDir, 3);
        QDir().mkpath(root_ + u"res/Book1"_s);
        QVERIFY(WritePlanFile(root_ + u"res/Book1"_s, plan).ok());
        QVERIFY(QFile::copy(state_.SourceDir + u"1.mp3"_s, root_ + u"res/Book1/0001.gkf"_s));

        QString question;
        PressInMessage(u"Вопрос"_s, 1, &question);
        SeenMessage done;
        Expect(u"Сообщение."_s, &done);
        window_->Start();
        QTRY_COMPARE(done.text, u"Сохранено успешно 3gkf-файлов!"_s);
        QCOMPARE(question, u"Запись книги \"Book1\" была прервана: на месте 1 из 3 файлов. "
                           u"Продолжить её?"_s);
        // The plan file is not among the entries any more: its presence would mark the book as
        // unfinished.
        QCOMPARE(Entries(root_ + u"res/Book1"_s),
                 (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s}));
    }

    // "Нет" to finishing it asks whether to write it afresh: "Дда" does,
    // "Нет" leaves the book Ready as it was.
    void anInterruptedRunDeclinedIsStartedOverOrLeftReady_data()
    {
        QTest::addColumn<bool>("startOver");
        QTest::newRow("Дда") << true;
        QTest::newRow("Нет") << false;
    }

    // Two questions follow each other here. The first, about finishing, is always declined; the
    // row answers the second, about starting over.
    void anInterruptedRunDeclinedIsStartedOverOrLeftReady()
    {
        QFETCH(bool, startOver);
        MakeSources(u"src"_s, 3);
        OpenedBook(u"src"_s);
        window_->Namet()->setText(u"Book1"_s);
        QDir().mkpath(root_ + u"res/Book1"_s);
        QVERIFY(WritePlanFile(root_ + u"res/Book1"_s, NumberedPlan(state_.SourceDir, 3)).ok());
        QVERIFY(QFile::copy(state_.SourceDir + u"1.mp3"_s, root_ + u"res/Book1/0001.gkf"_s));
        // Belongs to no entry of the plan, yet it counts as a written file: with 0001.gkf it makes
        // the 2 in the second question. Starting over removes it, which is the 1 in the final
        // message.
        WriteBytes(root_ + u"res/Book1/0007.gkf"_s, "an earlier book's");
        // Taken with the plan file in it, so the comparison after "Нет" also shows that the plan
        // is still there.
        const QStringList before = Entries(root_ + u"res/Book1"_s);

        QString again;
        // Both questions have one title, so the second answer is registered only after the first
        // box has had its key. Registered earlier, it could have answered the wrong box.
        When(u"Вопрос"_s, MessageBoxSettled, [&](QWidget* box) {
            QTest::keyClick(box->findChild<QPushButton*>(u"Mbutt2"_s), Qt::Key_Return);
            PressInMessage(u"Вопрос"_s, startOver ? 1 : 2, &again);
        });
        SeenMessage done;
        Expect(u"Сообщение."_s, &done, 1, startOver ? 20000 : 300);
        window_->Start();
        QTRY_COMPARE(again, u"Начать запись книги \"Book1\" заново? Записанные файлы (2) будут "
                            u"заменены."_s);
        if (startOver) {
            QTRY_COMPARE(done.text,
                         u"Сохранено успешно 3gkf-файлов!\nУдалены файлы прежней книги: 1."_s);
            QCOMPARE(Entries(root_ + u"res/Book1"_s),
                     (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s}));
            return;
        }
        QTest::qWait(400);
        QVERIFY(done.timedOut);
        QCOMPARE(Entries(root_ + u"res/Book1"_s), before);
        QTRY_COMPARE(window_->focusWidget()->objectName(), u"Namet"_s);
        QVERIFY(window_->ButtStart()->isEnabled());
    }

    // A move cut short after its last file, before the playlist: Open of the
    // emptied source folder offers to finish the book, and one question does.
    void openOfAnEmptiedSourceFinishesItsBook()
    {
        MakeSources(u"src"_s, 3);
        const QString source = root_ + u"src/"_s;
        // Made before the files are moved, because the plan takes each source's stamp from the
        // file in its place.
        const PlanFile plan = NumberedPlan(source, 3);
        QDir().mkpath(root_ + u"res/Book4"_s);
        QVERIFY(WritePlanFile(root_ + u"res/Book4"_s, plan).ok());
        // Renamed, not copied: the source folder must end up empty, as after a move that got
        // through all its files.
        for (int k = 1; k <= 3; ++k)
            QVERIFY(QFile::rename(source + u"%1.mp3"_s.arg(k),
                                  root_ + u"res/Book4/000%1.gkf"_s.arg(k)));
        state_.Options.DeleteSource = 1; // as the settings of a move left it

        QString question;
        PressInMessage(u"Вопрос"_s, 1, &question);
        SeenMessage done;
        Expect(u"Сообщение."_s, &done);
        window_->OpenFolder(source);
        QTRY_COMPARE(done.text, u"Сохранено успешно 3gkf-файлов!"_s);
        QCOMPARE(question, u"Запись книги \"Book4\" прервалась перед плей листом. Дописать её?"_s);
        // The book takes its number from its folder: Book4 gives BOOK_004.m3u, although no name
        // was typed.
        QCOMPARE(Entries(root_ + u"res"_s), (QStringList{u"BOOK_004.m3u"_s, u"Book4"_s}));
        QCOMPARE(Entries(root_ + u"res/Book4"_s),
                 (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s}));
        QVERIFY(!QFileInfo::exists(source)); // the emptied folder goes after the playlist
    }

    void openRaisesADigitCountTooSmallForTheBook_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("1 for 12 files") << u"1"_s << u"2"_s;
        QTest::newRow("3 stays") << u"3"_s << u"3"_s;
    }

    // Twelve files need two digits, so 1 is raised to 2. A larger count is the user's choice and
    // is not lowered.
    void openRaisesADigitCountTooSmallForTheBook()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        MakeSources(u"src"_s, 12);
        window_->Numet()->setText(before);
        PressInMessage(u"Сообщение."_s, 1);
        window_->OpenFolder(root_ + u"src/"_s);
        QCOMPARE(window_->Numet()->text(), after);
    }

    // A dropped file stands for the folder it lies in, so both rows expect the same result.
    void aDroppedFolderOrFileIsOpened_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::newRow("the folder") << u"src"_s;
        QTest::newRow("a file in it") << u"src/2.mp3"_s;
    }

    // Sends the drag events straight to the window, without a mouse. The enter event has to be
    // accepted first, as a real drag offers no drop otherwise.
    void aDroppedFolderOrFileIsOpened()
    {
        QFETCH(QString, dropped);
        MakeSources(u"src"_s, 2);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(root_ + dropped)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        QString said;
        // Registered before the drop, whose handling opens the box with the count.
        PressInMessage(u"Сообщение."_s, 1, &said);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window_.get(), &drop);
        QCOMPARE(said, root_ + u"src/\nОбнаружено 2 mp3-файлов."_s);
        QCOMPARE(state_.SourceDir, root_ + u"src/"_s);
        QVERIFY(window_->ButtStart()->isEnabled());
    }

    // The disabled Buttop is all that marks the window as busy here; no run is started.
    void aDropDuringARunIsRefused()
    {
        MakeSources(u"src"_s, 1);
        window_->Buttop()->setEnabled(false); // as while a run works
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(root_ + u"src"_s)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Starts out refused, so only the window's handler could turn it into accepted.
        enter.setAccepted(false);
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(!enter.isAccepted());
        bool noMessage = false; // and should one come, it is answered, not waited on
        When(
            u"Сообщение."_s, MessageBoxSettled,
            [](QWidget* box) { QTest::keyClick(box->focusWidget(), Qt::Key_Return); }, &noMessage,
            500);
        // Sent although the enter event was refused, to show that the drop handler makes its own
        // check.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window_.get(), &drop);
        QTRY_VERIFY(noMessage);
        QVERIFY(state_.SourceDir != root_ + u"src/"_s);
        window_->Buttop()->setEnabled(true);
    }

    // The same name is refused in startVerdicts, where the playlist lies beside the book. With
    // PlayInside set it goes through.
    void playlistInsideTakesAnyName()
    {
        MakeSources(u"src"_s, 1);
        OpenedBook(u"src"_s);
        state_.Options.PlayInside = 1;
        window_->Namet()->setText(u"Pokémon Книга"_s);
        SeenMessage seen;
        Expect(u"Сообщение."_s, &seen);
        window_->Start();
        QCOMPARE(seen.text, u"Сохранено успешно 1gkf-файлов!"_s);
        // The playlist's name is the first four letters in capitals, an underscore and the rest:
        // "Poké" and "mon Книга" give "POKÉ_mon Книга.m3u".
        QCOMPARE(Entries(root_ + u"res/Pokémon Книга"_s),
                 (QStringList{u"0001.gkf"_s, u"POKÉ_mon Книга.m3u"_s}));
    }

    void resultFolderWithoutItsSlashKeepsTheBookInside()
    {
        // The setting is rewritten without the slash that init() gave it.
        QVERIFY(IniWrite(state_.IniPath(), u"General"_s, u"rezult"_s, root_ + u"res"_s).ok());
        // The settings are read when a window is made, so a second window is needed to pick up the
        // change.
        window_ = std::make_unique<frmMain>();
        QCOMPARE(state_.ResultDir, root_ + u"res/"_s);
    }

    // Up goes gkf, gkl, mp3 and round to gkf; Down goes the other way. From a confirmed extension
    // Up leads to gkl and Down to gkf. Text that is neither, such as GKF in capitals, is left as
    // it is.
    void extensionKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("afterUp");
        QTest::addColumn<QString>("afterDown");
        QTest::newRow("gkf") << u"gkf"_s << QString() << u"gkl"_s << u"mp3"_s;
        QTest::newRow("mp3") << u"mp3"_s << QString() << u"gkf"_s << u"gkl"_s;
        QTest::newRow("gkl") << u"gkl"_s << QString() << u"mp3"_s << u"gkf"_s;
        QTest::newRow("confirmed custom") << u"ogg"_s << u"ogg"_s << u"gkl"_s << u"gkf"_s;
        QTest::newRow("anything else") << u"GKF"_s << QString() << u"GKF"_s << u"GKF"_s;
    }

    void extensionKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, custom);
        QFETCH(QString, afterUp);
        QFETCH(QString, afterDown);
        MakeSources(u"src"_s, 1);
        OpenedBook(u"src"_s);
        SeenMessage question;
        // A custom extension has to be confirmed first: moving the focus away from the box brings
        // the question, and button 1 accepts.
        if (!custom.isEmpty()) {
            window_->Vext()->setFocus();
            window_->Vext()->setText(custom);
            Expect(u"Вопрос"_s, &question, 1);
            window_->PlayCheck()->setFocus();
            QCOMPARE(window_->CustomExtension(), custom);
        }
        // The text is put back before each key, so each press starts from the row's value and not
        // from the last result.
        window_->Vext()->setText(text);
        Press(window_->Vext(), Qt::Key_Up);
        QCOMPARE(window_->Vext()->text(), afterUp);
        window_->Vext()->setText(text);
        Press(window_->Vext(), Qt::Key_Down);
        QCOMPARE(window_->Vext()->text(), afterDown);
        window_->Vext()->setText(text);
        // With Shift the arrow key must not change the extension.
        Press(window_->Vext(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(window_->Vext()->text(), text);
    }

    // Follows one extension through a refusal, a confirmation and a last check. The focus moves
    // are the actions here: the check runs when the extension box loses the focus.
    void extensionCheckAsksAndRemembers()
    {
        MakeSources(u"src"_s, 1);
        OpenedBook(u"src"_s);
        window_->Vext()->setFocus();
        // Case counts: GKF in capitals is not the known gkf, so the window asks.
        window_->Vext()->setText(u"GKF"_s);
        SeenMessage refused;
        Expect(u"Вопрос"_s, &refused, 2);
        window_->PlayCheck()->setFocus();
        QCOMPARE(refused.text, u"Вы уверены, что ваш плейер поддерживает GKF?"_s);
        QVERIFY(!window_->ButtStart()->isEnabled());
        // The refusal sends the user back to the box to correct it.
        QTRY_COMPARE(QApplication::focusWidget(), window_->Vext());

        // Confirming right after a refusal leaves Start disabled …
        SeenMessage confirmed;
        Expect(u"Вопрос"_s, &confirmed, 1);
        // Leaving towards DelCheck still ends on PlayCheck, as the focus check below expects, so
        // the two names are not interchangeable.
        window_->DelCheck()->setFocus();
        QCOMPARE(window_->CustomExtension(), u"GKF"_s);
        QVERIFY(!window_->ButtStart()->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), window_->PlayCheck());

        // … until the box is left again with an accepted extension, unasked.
        window_->Vext()->setFocus();
        window_->PlayCheck()->setFocus();
        QVERIFY(window_->ButtStart()->isEnabled());
    }

    // Refused on leaving the box, without the question whether the player
    // takes it: none takes what the card would keep.
    void extensionRefusedOnLeavingTheBox_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("message");
        const QString dotOrSpace = u"Расширение не может содержать точку или кончаться пробелом!"_s;
        QTest::newRow("a separator")
            << u"a/b"_s << u"Символ \"/\" не может присутствовать в расширении файла!"_s;
        QTest::newRow("a dot at the end") << u"gk."_s << dotOrSpace;
        QTest::newRow("a space at the end") << u"ab "_s << dotOrSpace;
        QTest::newRow("a dot alone") << u"."_s << dotOrSpace;
        QTest::newRow("a dot inside") << u"a.b"_s << dotOrSpace;
    }

    // Each of these extensions gets an error box at once, and the question about the player must
    // not come after it.
    void extensionRefusedOnLeavingTheBox()
    {
        QFETCH(QString, extension);
        QFETCH(QString, message);
        MakeSources(u"src"_s, 1);
        OpenedBook(u"src"_s);
        window_->Vext()->setFocus();
        window_->Vext()->setText(extension);
        SeenMessage seen;
        Expect(u"Ошибка!"_s, &seen);
        SeenMessage question; // were it asked, confirmed
        // Waits briefly for a box that should not come. If it did, this would answer it and the
        // test would fail on timedOut instead of hanging.
        Expect(u"Вопрос"_s, &question, 1, 300);
        window_->PlayCheck()->setFocus();
        QCOMPARE(seen.text, message);
        QVERIFY(question.timedOut);
        QVERIFY(!window_->ButtStart()->isEnabled());
        QTRY_COMPARE(window_->focusWidget(), window_->Vext());
        // A refused extension is not remembered, so the arrow keys cannot bring it back.
        QCOMPARE(window_->CustomExtension(), QString());
    }

    // The upper bound is 8 and the lower one is the number of digits the file count needs.
    void digitKeysStayWithinTheirBounds()
    {
        MakeSources(u"src"_s, 0);
        OpenedBook(u"src"_s);
        // Only the count matters to the keys, so it is set directly instead of making 120 files.
        state_.FileCount = 120;
        window_->Numet()->setText(u"7"_s);
        Press(window_->Numet(), Qt::Key_Up);
        // The first Up gives 8; the second must change nothing.
        Press(window_->Numet(), Qt::Key_Up);
        QCOMPARE(window_->Numet()->text(), u"8"_s);
        // Seven steps down from 8 would reach 1, but 120 files need three digits, so it stops at
        // 3.
        for (int i = 0; i < 7; ++i)
            Press(window_->Numet(), Qt::Key_Down);
        QCOMPARE(window_->Numet()->text(), u"3"_s);
        // Text that is no number gives the keys nothing to count from and stays.
        window_->Numet()->setText(u"x"_s);
        Press(window_->Numet(), Qt::Key_Up);
        QCOMPARE(window_->Numet()->text(), u"x"_s);
    }

    // The file is read right after each click, with no closing or other saving in between, and the
    // shared state has to agree with it.
    void optionClickIsSavedAtOnce()
    {
        window_->Namep()->setEnabled(true);
        QTest::mouseClick(window_->DelCheck(), Qt::LeftButton);
        QVERIFY(Ini().contains(u"orig=1"_s));
        QCOMPARE(state_.Options.DeleteSource, std::int16_t(1));
        QTest::mouseClick(window_->DelCheck(), Qt::LeftButton);
        QVERIFY(Ini().contains(u"orig=0"_s));
        QCOMPARE(state_.Options.DeleteSource, std::int16_t(0));
    }

#ifndef Q_OS_WIN
    // What the book leaves out is said with its count: a disc that is a link.
    void openNamesWhatTheBookLeavesOut()
    {
        MakeSources(u"Сказки/CD1"_s, 2);
        // The link leads back to the folder that holds it: a scan that followed it would meet CD1
        // again and count its files twice.
        QVERIFY(QFile::link(root_ + u"Сказки"_s, root_ + u"Сказки/CD2"_s));
        SeenMessage found;
        PickFolder(u"Сказки"_s);
        Expect(u"Сообщение."_s, &found);
        window_->Open();
        QCOMPARE(found.text, root_ + u"Сказки/\nОбнаружено 2 mp3-файлов в 1 папке.\n"
                                     u"Не входит в книгу (ссылка): CD2"_s);
        QCOMPARE(state_.SourceListing.links, QStringList{u"CD2"_s});
    }
#endif

    // The audio the book will not hold is named under the count, and under
    // "не обнаружено" when it is all the folder has.
    void openNamesTheAudioTheBookWillNotHold_data()
    {
        // With chapters present the box is the usual one; with none it has another title, and the
        // folder stands in the middle of the text. Hence the split into before and after.
        QTest::addColumn<int>("chapters");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("before"); // the message: before, the folder, after
        QTest::addColumn<QString>("after");
        const QString line = u"Не входят в книгу (не mp3): 3 m4b, 1 flac, 1 ogg."_s;
        QTest::newRow("chapters beside them")
            << 2 << u"Сообщение."_s << QString() << u"\nОбнаружено 2 mp3-файлов.\n"_s + line;
        QTest::newRow("no mp3 at all")
            << 0 << u"Это как понимать?"_s << u"mp3-файлов, в папке: \n"_s
            << u"\nне обнаружено\n"_s + line;
    }

    void openNamesTheAudioTheBookWillNotHold()
    {
        QFETCH(int, chapters);
        QFETCH(QString, title);
        QFETCH(QString, before);
        QFETCH(QString, after);
        MakeSources(u"Мастер"_s, chapters);
        // Extensions are counted whatever their case, so .M4B makes the third m4b. The picture is
        // not audio and goes unmentioned.
        for (const QString& other : {u"Часть 1.m4b"_s, u"Часть 2.m4b"_s, u"Часть 3.M4B"_s,
                                     u"Отрывок.ogg"_s, u"Интервью.FLAC"_s, u"cover.jpg"_s})
            WriteBytes(root_ + u"Мастер/"_s + other, "not mp3");
        SeenMessage found;
        PickFolder(u"Мастер"_s);
        Expect(title, &found);
        window_->Open();
        QCOMPARE(found.text, before + root_ + u"Мастер/"_s + after);
    }

    // Two opens in a row, first a folder with files, then one without, to show how much of the
    // first survives the second.
    void openFindsFilesOrSaysThereAreNone()
    {
        MakeSources(u"Сказки"_s, 3);
        QDir().mkpath(root_ + u"empty"_s);

        SeenMessage found;
        PickFolder(u"Сказки"_s);
        Expect(u"Сообщение."_s, &found);
        window_->Open();
        QCOMPARE(found.text, root_ + u"Сказки/\nОбнаружено 3 mp3-файлов."_s);
        QCOMPARE(window_->Namet()->text(), u"Book1"_s);
        QVERIFY(window_->Namep()->isEnabled());
        QVERIFY(window_->ButtStart()->isEnabled());
        // What is saved is the parent of the chosen folder, not the folder itself.
        QVERIFY(Ini().contains(u"book="_s + root_ + u"\r\n"_s));

        // The picker starts in the parent saved; the folder without MP3 files
        // changes the listing but nothing else.
        SeenMessage none;
        state_.SourceDir = root_;
        PickFolder(u"empty"_s);
        Expect(u"Это как понимать?"_s, &none);
        window_->Open();
        QCOMPARE(none.text, u"mp3-файлов, в папке: \n"_s + root_ + u"empty/\nне обнаружено"_s);
        // FileCount is expected to be 1 after the folder without MP3 files, neither 0 nor the 3
        // from before.
        QCOMPARE(state_.FileCount, 1);
        QCOMPARE(window_->Namet()->text(), u"Book1"_s);
        // The window stays as the first open left it, with Start enabled and the name kept.
        QVERIFY(window_->ButtStart()->isEnabled());
        QVERIFY(Ini().contains(u"book="_s + root_ + u"\r\n"_s));
    }

    // The same key is tried before and after ReadMe.txt appears, in one window, so the file has to
    // be looked for at each press.
    void helpWithAndWithoutReadMe()
    {
        SeenMessage missing;
        Expect(u"Ошибка!"_s, &missing);
        Press(window_.get(), Qt::Key_F1);
        QCOMPARE(missing.text, u"Файл помощи не найден."_s);

        WriteBytes(state_.AppDir + u"ReadMe.txt"_s, "Помощь по программе\n");
        QString shown;
        When(u"Помощь"_s, AlwaysReady, [&shown](QWidget* viewer) {
            shown = viewer->findChild<QPlainTextEdit*>(u"Helpt"_s)->toPlainText();
            Press(viewer, Qt::Key_Escape);
        });
        // The handler registered above is still waiting, so a viewer opened by Shift+F1 would fill
        // shown and fail the next check.
        Press(window_.get(), Qt::Key_F1, Qt::ShiftModifier); // nothing
        QVERIFY(shown.isEmpty());
        Press(window_.get(), Qt::Key_F1);
        // The viewer's text ends with one line break more than the file has.
        QCOMPARE(shown, u"Помощь по программе\n\n"_s);
    }

    // AppDir has no ReadMe.txt here; the file lies in share/tallyfold next to the app folder, and
    // F1 has to find it there.
    void helpFromWhereAnInstalledProgramKeepsIt()
    {
        QDir().mkpath(root_ + u"share/tallyfold"_s);
        WriteBytes(root_ + u"share/tallyfold/ReadMe.txt"_s, "Установленная помощь\n");
        QString shown;
        When(u"Помощь"_s, AlwaysReady, [&shown](QWidget* viewer) {
            shown = viewer->findChild<QPlainTextEdit*>(u"Helpt"_s)->toPlainText();
            Press(viewer, Qt::Key_Escape);
        });
        Press(window_.get(), Qt::Key_F1);
        QCOMPARE(shown, u"Установленная помощь\n\n"_s);
    }

    void orderNeedsAnOpenFolder()
    {
        bool timedOut = false;
        // Waits for a viewer that must not come; one that did would be closed, and timedOut would
        // stay false.
        When(
            u"Порядок файлов"_s, AlwaysReady, [](QWidget* viewer) { viewer->close(); }, &timedOut,
            300);
        Press(window_.get(), Qt::Key_F2);
        QTest::qWait(400);
        QVERIFY(timedOut);
    }

    // Every verdict of Start, with its message and focus move.
    void orderAppliesStartsVerdictsFirst_data()
    {
        startVerdicts_data();
    }

    void orderAppliesStartsVerdictsFirst()
    {
        // The flag asks for F2's fuller wording in the rows where Start has no message.
        CheckVerdict([this] { Press(window_.get(), Qt::Key_F2); }, true);
    }

    void orderShowsThePlanAndChangesNothing()
    {
        MakeSources(u"src"_s, 3);
        OpenedBook(u"src"_s);
        window_->Namet()->setText(u"Book7"_s);
        window_->Numet()->setText(u"3"_s);
        // The whole settings text is kept, so a change to any setting would show up afterwards.
        const QString settings = Ini();
        QString shown;
        When(u"Порядок файлов"_s, AlwaysReady, [&shown](QWidget* viewer) {
            shown = OrderRows(viewer);
            Press(viewer, Qt::Key_Escape);
        });
        Press(window_->Namet(), Qt::Key_F2, Qt::ControlModifier); // nothing
        QVERIFY(shown.isEmpty());
        Press(window_->Namet(), Qt::Key_F2);
        // The list ends with an empty row and the playlist's name, which is made from the name's
        // number: Book7 gives BOOK_007.
        QCOMPARE(shown, u"001.gkf  ←  1.mp3\n002.gkf  ←  2.mp3\n003.gkf  ←  3.mp3\n\n"
                        u"Плей лист: BOOK_007.m3u в папке результатов"_s);
        QCOMPARE(Ini(), settings);
        QCOMPARE(window_->BookCounter(), std::int16_t(1));
        QCOMPARE(Entries(root_ + u"res"_s), QStringList());
        // The planned names were only shown; the state a run works from has not taken them over.
        QVERIFY(state_.TargetNames.isEmpty());
    }

    // The report's two-CD book named by title, through Open, F2 and Start:
    // F2 shows each file's tags and where their order parts from the names';
    // its check box makes Start number the book by its tags; the next Open goes by
    // name again.
    void aTwoDiscBookNumberedByItsTagsFromF2()
    {
        OpenedReportBook();
        const QString settings = Ini();
        QString byName, byTags, notes, notesAfter;
        bool offered = false;
        // One visit to the viewer records the rows and the note on both sides of the click.
        // Nothing is checked inside the handler; the values are compared once the viewer has
        // closed.
        When(u"Порядок файлов"_s, AlwaysReady, [&](QWidget* viewer) {
            byName = OrderRows(viewer);
            notes = viewer->findChild<QLabel*>(u"Notel"_s)->text();
            offered = viewer->findChild<QCheckBox*>(u"TagsCheck"_s)->isEnabled();
            viewer->findChild<QCheckBox*>(u"TagsCheck"_s)->click();
            byTags = OrderRows(viewer);
            notesAfter = viewer->findChild<QLabel*>(u"Notel"_s)->text();
            Press(viewer, Qt::Key_Escape);
        });
        Press(window_->Namet(), Qt::Key_F2);
        QVERIFY(offered);
        // By name "вторая" comes before "первая", so chapter 2 would become file 0001.
        QVERIFY2(
            byName.startsWith(u"0001.gkf  ←  Глава вторая.mp3   [1/2 · 02 · Глава вторая]\n"_s),
            qPrintable(byName));
        // The third name in the alphabet is "Глава пятая", chapter 5, whose tags say disc 2, track
        // 2. The note lists three differences and ends with an ellipsis.
        QCOMPARE(notes, u"Порядок по тегам отличается: 0001.gkf (диск 1, дорожка 2), 0002.gkf "_s
                        u"(диск 1, дорожка 1), 0003.gkf (диск 2, дорожка 2) …"_s);
        QVERIFY2(
            byTags.startsWith(u"0001.gkf  ←  Глава первая.mp3   [1/2 · 01 · Глава первая]\n"_s),
            qPrintable(byTags));
        QCOMPARE(notesAfter, QString());
        // Esc closes the viewer without taking the choice back.
        QCOMPARE(state_.Options.TagOrder, std::int16_t(1));
        QCOMPARE(Ini(), settings); // a choice for this book, not a setting

        SeenMessage done;
        Expect(u"Сообщение."_s, &done);
        window_->Start();
        QTRY_COMPARE(done.text, u"Сохранено успешно 6gkf-файлов!"_s);
        // ReportChapter ends with the chapter's number, so equal bytes prove that file k is
        // chapter k.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(ReadBytes(root_ + u"res/Book7/000%1.gkf"_s.arg(k)), ReportChapter(k));

        PressInMessage(u"Сообщение."_s, 1);
        window_->OpenFolder(root_ + u"src/"_s);
        // Opening a folder, even the same one, resets the choice.
        QCOMPARE(state_.Options.TagOrder, std::int16_t(0));
    }

    // F2's second check box makes Start set each file's track tag from its
    // number (the disc tag gone); the sources stay as they were, and the next
    // Open writes the tags as found again.
    void aBookRetaggedFromF2()
    {
        OpenedReportBook();
        const QString settings = Ini();
        // Only the retag box is clicked, so the files keep their order by name: 0003.gkf is
        // chapter 5 and goes from disc 2, track 2 to track 3 of 6.
        When(u"Порядок файлов"_s, AlwaysReady, [&](QWidget* viewer) {
            viewer->findChild<QCheckBox*>(u"RetagCheck"_s)->click();
            Press(viewer, Qt::Key_Escape);
        });
        Press(window_->Namet(), Qt::Key_F2);
        QCOMPARE(state_.Options.Retag, std::int16_t(1));
        QCOMPARE(Ini(), settings);

        SeenMessage done;
        Expect(u"Сообщение."_s, &done);
        window_->Start();
        QTRY_COMPARE(done.text, u"Сохранено успешно 6gkf-файлов!\nТеги дорожек исправлены: "_s
                                u"1/6 … 6/6."_s);
        for (int k = 1; k <= 6; ++k) {
            const TrackTags tags = ReadTrackTags(root_ + u"res/Book7/000%1.gkf"_s.arg(k));
            QCOMPARE(tags.Track, k);
            QCOMPARE(tags.TrackTotal, 6);
            // 0 stands for a missing disc tag: a disc number left in place would split the new
            // numbering again.
            QCOMPARE(tags.Disc, 0);
            // The tags are changed in the copies alone; each source still has its first bytes.
            QCOMPARE(ReadBytes(root_ + u"src/"_s + ReportFileName(k, ReportNames::ByTitle)),
                     ReportChapter(k));
        }

        PressInMessage(u"Сообщение."_s, 1);
        window_->OpenFolder(root_ + u"src/"_s);
        QCOMPARE(state_.Options.Retag, std::int16_t(0));
    }

    // Tries to close the window while the run's last message is up, then checks what a finished
    // run leaves on the window and on disk.
    void aRunShowsItsProgressAndRefusesToClose()
    {
        MakeSources(u"src"_s, 3);
        OpenedBook(u"src"_s);
        window_->Namet()->setText(u"Book7"_s);
        bool stayedOpen = false;
        bool asked = false;
        QString barText;
        // The values are collected while the box is open, because once it is answered Start goes
        // on and returns.
        When(u"Сообщение."_s, MessageBoxSettled, [&](QWidget* box) {
            // A close while the last message is up waits for it, and asks
            // nothing of a run that has finished.
            When(
                u"Вопрос"_s, AlwaysReady,
                [&asked](QWidget* question) {
                    asked = true;
                    question->close();
                },
                nullptr, 300);
            window_->close();
            stayedOpen = window_->isVisible();
            barText = window_->Prot()->text();
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        window_->Start();
        QVERIFY(stayedOpen);
        QVERIFY(!asked);
        // Lets a close that was merely put off take effect, if there is one.
        QTest::qWait(50);
        QVERIFY(window_->isVisible()); // nothing of the close is left
        QCOMPARE(barText, u"100%"_s);
        // The full width of the bar picture, which is 500 pixels wide.
        QCOMPARE(window_->Proi()->width(), 500);
        // The percentage and the bar of the finished run stay; the caption no
        // longer says it is still working.
        QCOMPARE(window_->Prol()->text(), u"Обработка файлов:"_s);
        QVERIFY(!window_->Namep()->isEnabled());
        QVERIFY(!window_->Prop()->isEnabled());
        QVERIFY(!window_->ButtStart()->isEnabled());
        QVERIFY(window_->Buttop()->isEnabled());
        // One past the number in the name just written: Book7 leads to 8.
        QCOMPARE(window_->BookCounter(), std::int16_t(8));
        QCOMPARE(Entries(root_ + u"res/Book7"_s).size(), 3);
    }

    // The run fails at its first look at the disk, before anything is written, and the counter
    // goes from 1 to 2 all the same.
    void aRunStoppedBeforeStartingStillAdvancesTheCounter()
    {
        MakeSources(u"src"_s, 2);
        OpenedBook(u"src"_s);
        // Makes only the Statvfs call fail, with EIO; 0 lets the other calls through. cleanup()
        // takes the hook away.
        posix::SetFaultHook(
            [](posix::Call call) { return call == posix::Call::Statvfs ? EIO : 0; });
        SeenMessage stop;
        Expect(u"Ошибка!"_s, &stop);
        window_->Start();
        QVERIFY(stop.text.startsWith(u"Не удаётся определить свободное место на диске"_s));
        QCOMPARE(window_->BookCounter(), std::int16_t(2));
        // The window stays Ready for a second Start.
        QVERIFY(window_->Namep()->isEnabled());
        QVERIFY(window_->ButtStart()->isEnabled());
        QCOMPARE(Entries(root_ + u"res"_s), QStringList());
    }

    // Samples single pixels of the picture. Rows count from 0, so a tick of 7 pixels covers rows 0
    // to 6 and row 7 is orange again, while one of 9 pixels reaches row 8.
    void barPictureHasItsTicks()
    {
        const QImage bar = BarPicture().toImage();
        QCOMPARE(bar.size(), QSize(500, 20));
        const QColor orange(249, 85, 5);
        const QColor tick(56, 17, 17);
        QCOMPARE(bar.pixelColor(2, 10), orange);
        QCOMPARE(bar.pixelColor(0, 6), tick);
        QCOMPARE(bar.pixelColor(1, 6), tick);
        QCOMPARE(bar.pixelColor(5, 7), orange); // short tick: 7 pixels
        QCOMPARE(bar.pixelColor(20, 8), tick);  // every fifth: 9 pixels
        QCOMPARE(bar.pixelColor(20, 9), orange);
        QCOMPARE(bar.pixelColor(496, 8), tick);
    }

    // Run again at 144 dpi by ctest: at a large font setting the captions
    // take a smaller face in their fixed places, never a cut caption.
    void captionsFitTheirPlaces()
    {
        for (QCheckBox* box : {window_->PlayCheck(), window_->DelCheck(), window_->PriorCheck()}) {
            // sizeHint() covers the check mark as well as the caption, so it can be compared with
            // the fixed width as it is.
            QVERIFY2(box->sizeHint().width() <= box->width(),
                     qPrintable(box->text() + u": "_s + QString::number(box->sizeHint().width()) +
                                u" > "_s + QString::number(box->width())));
            // Fitting by shrinking has a limit: below 4 points the caption could not be read.
            QVERIFY(box->font().pointSizeF() >= 4);
        }
        qInfo("font dpi %d, caption face %.2f pt", window_->logicalDpiY(),
              window_->PriorCheck()->font().pointSizeF());
    }

    // On a screen smaller than the window (the small-screen entry: 800x600
    // at twice the scale) the layout shrinks until the window and its frame
    // fit, and the captions shrink with it.
    void theWindowFitsTheScreen()
    {
        // The old window goes before the scale changes, because a window takes its layout from the
        // scale in force when it is made.
        window_.reset();
        FitLayoutToScreen(frmMain::kClientTwips);
        // The scale is shared by all tests, and a failed QVERIFY returns early, so the guard puts
        // it back on every way out.
        const auto fullScale = qScopeGuard([] { SetLayoutScale(1); });
        window_ = std::make_unique<frmMain>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const QRect area = window_->screen()->availableGeometry();
        const QRect frame = window_->frameGeometry();
        QString where;
        // The temporary QDebug writes its text out when it is destroyed, at the end of this
        // statement, so the string is complete for the check below.
        QDebug(&where) << frame << "outside" << area;
        QVERIFY2(area.contains(frame), qPrintable(where));
        for (const QWidget* child : window_->findChildren<QWidget*>()) {
            // mapTo gives the child's place in the window's coordinates however deeply it is
            // nested.
            const QRect place(child->mapTo(window_.get(), QPoint()), child->size());
            QVERIFY2(window_->rect().contains(place), qPrintable(child->objectName()));
        }
        for (const QLabel* label : window_->findChildren<QLabel*>())
            QVERIFY2(TextFits(label), qPrintable(label->objectName()));
        // Also a test of its own; called here it checks the captions at the reduced scale. A
        // failure inside returns only from that function, though the test still counts as failed.
        captionsFitTheirPlaces();
        controlsTextFitsTheirBoxes(LayoutScale());
    }

    // The text boxes' and buttons' faces at the layout's scale of the
    // window's own (theirs at full scale).
    void controlsTextFitsTheirBoxes(double scale)
    {
        QList<QWidget*> controls;
        for (QLineEdit* edit : window_->findChildren<QLineEdit*>())
            controls.append(edit);
        for (QPushButton* button : window_->findChildren<QPushButton*>())
            controls.append(button);
        // Without a minimum the loop could pass by finding no controls at all.
        QVERIFY(controls.size() >= 7);
        for (const QWidget* control : controls) {
            VerifyFaceFollowsScale(control, window_->font().pointSizeF(), scale);
            // A failed check in the helper returns from the helper only, so the loop has to look
            // for the failure and stop by itself.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void controlsFollowTheLayoutScale_data()
    {
        // The scale is a factor of the full layout: at 0.25 a box 200 pixels wide would be 50.
        QTest::addColumn<double>("scale");
        QTest::newRow("800x600 at twice the scale") << 0.76;
        QTest::newRow("a low screen") << 0.56;
        QTest::newRow("the smallest") << 0.25;
    }

    // Shrunk with the window, a text box or a button keeps its text inside.
    void controlsFollowTheLayoutScale()
    {
        QFETCH(double, scale);
        window_.reset();
        const auto fullScale = qScopeGuard([] { SetLayoutScale(1); });
        // Set after the old window has gone and before the new one is made, which takes its sizes
        // from it. The window is not shown, as only its fonts and boxes are measured.
        SetLayoutScale(scale);
        window_ = std::make_unique<frmMain>();
        controlsTextFitsTheirBoxes(scale);
    }
};

// Adds the class to the list RunAll goes through, before main begins. The name given here is the
// one TALLYFOLD_TEST_CLASS has to match.
TALLYFOLD_TEST(MainWindowTest)
#include "tst_MainWindow.moc"
