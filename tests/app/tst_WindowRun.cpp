// SPDX-License-Identifier: GPL-3.0-or-later
// The run's events on the main window's controls, and its messages and
// questions in the message box with their style codes.
#include "ModalDriver.h"
#include "TestMain.h"
#include "app/BarPicture.h"
#include "app/WindowRun.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Calls the events, messages and questions of WindowRun by hand, with no files being written, and
// reads the outcome off a real main window. init writes default settings, shows the window and
// enables the controls a loaded book would have; Controls then condenses their state into one
// string that is compared after each event. Messages and questions open modal boxes, so
// PressInMessage is set up before every call that raises one.
class WindowRunTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<frmMain> window_;
    // Handed to each WindowRun, which has to see later changes to it: the last test sets it after
    // the object has been made.
    bool stopRequested_ = false;

    // Whether Namep, Buttop, Prop and ButtStart are enabled (each by its own
    // flag, not its panel's), then Prol, Prot and Proi's width.
    QString Controls() const
    {
        // Builds strings such as "--++ Процесс перемещения файлов: 33% 167": name and Buttop
        // disabled, Prop and Start enabled, then the caption, the percentage and the bar's width
        // in pixels.
        QString flags;
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 window_->Namep(), window_->Buttop(), window_->Prop(), window_->ButtStart()})
            flags += w->isEnabledTo(w->parentWidget()) ? u'+' : u'-';
        return flags + u' ' + window_->Prol()->text() + u' ' + window_->Prot()->text() + u' ' +
               QString::number(window_->Proi()->width());
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        AppState& state = TheAppState();
        // Replaces the whole state, so AppDir has to be set after it. The settings path and the
        // defaults follow from AppDir, and the window is made once they are in place.
        state = AppState();
        state.AppDir = dir_->path() + u'/';
        SetSettingsFile(state.AppDir + u"Tallyfold.ini"_s);
        QVERIFY(WriteFirstRunDefaults(state.AppDir).ok());
        window_ = std::make_unique<frmMain>();
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }));
        // Ready, as after an Open.
        window_->Namep()->setEnabled(true);
        window_->ButtStart()->setEnabled(true);
    }

    void cleanup()
    {
        // A box left open by a test fails here; the check needs the window, so it comes before the
        // reset.
        QCOMPARE(VisibleWindowsOtherThan(window_.get()), 0);
        window_.reset();
    }

    // Follows one move of three files from idle to finished. Started turns off the name and
    // Buttop, turns on Prop and empties the bar from 500 to 0. One file of three gives 33% and a
    // width of 167, a third of 500 rounded.
    void eventsSetTheControlsInTurn()
    {
        WindowRun run(*window_, stopRequested_);
        QCOMPARE(Controls(), u"++-+ Обработка файлов: 000 500"_s);
        // Kept because a run replaces the tip with the Esc hint, and Ended must bring this one
        // back.
        const QString idleTip = window_->Prop()->toolTip();
        run.Started(3, Transfer::Move);
        QCOMPARE(Controls(), u"--++ Процесс перемещения файлов: 000 0"_s);
        QCOMPARE(window_->Prop()->toolTip(), u"Esc — остановить запись"_s);
        run.FileStarting(1, u"0001.gkf"_s);
        QCOMPARE(Controls(), u"--++ Процесс перемещения файлов: 000 0"_s); // moves once done
        run.FileDone(1, {33, 167});
        QCOMPARE(Controls(), u"--++ Процесс перемещения файлов: 33% 167"_s);
        run.FileDone(3, {100, 500});
        run.PlaylistStarting();
        QCOMPARE(Controls(), u"--++ Создание плей листа. 100% 500"_s);
        run.Ended({RunSummary::AllArrived, 3, 0});
        // With everything arrived, the name and Start are disabled until another book is opened,
        // while Buttop is enabled again. The caption returns to its idle text, but the full bar
        // stays.
        QCOMPARE(Controls(), u"-+-- Обработка файлов: 100% 500"_s);
        QCOMPARE(window_->Prop()->toolTip(), idleTip);
    }

    // A stopped book stays Ready for Start to go on with it.
    void aStoppedRunLeavesTheBookReady()
    {
        WindowRun run(*window_, stopRequested_);
        run.Started(3, Transfer::Copy);
        run.FileDone(1, {33, 167});
        run.Ended({RunSummary::Interrupted, 1, 2});
        QCOMPARE(Controls(), u"++-+ Обработка файлов: 33% 167"_s);
    }

    void theCaptionSaysCopyOrMove_data()
    {
        QTest::addColumn<int>("transfer");
        QTest::addColumn<QString>("caption");
        QTest::newRow("copy") << int(Transfer::Copy) << u"Процесс копирования файлов:"_s;
        QTest::newRow("move") << int(Transfer::Move) << u"Процесс перемещения файлов:"_s;
    }

    void theCaptionSaysCopyOrMove()
    {
        QFETCH(int, transfer);
        QFETCH(QString, caption);
        // The temporary object is gone after this statement; the caption stays because it is set
        // on the window's own label.
        WindowRun(*window_, stopRequested_).Started(2, Transfer(transfer));
        QCOMPARE(window_->Prol()->text(), caption);
    }

    // Each message in the box of its style, under the style's own caption.
    void messagesTakeTheirStyleCodes_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::newRow("information") << int(Severity::Information) << 97 << u"Сообщение."_s;
        QTest::newRow("error") << int(Severity::Error) << 1 << u"Ошибка!"_s;
        QTest::newRow("question") << int(Severity::Question) << 83 << u"Вопрос"_s;
        QTest::newRow("a stop the user asked for")
            << int(Severity::Stopped) << 97 << u"Сообщение."_s;
    }

    void messagesTakeTheirStyleCodes()
    {
        QFETCH(int, severity);
        QFETCH(int, code);
        QFETCH(QString, caption);
        // Checks the code by itself first; the call to Tell below then shows that the box really
        // comes up under the caption belonging to that severity.
        QCOMPARE(StyleCode(Severity(severity)), code);
        QString shown;
        PressInMessage(caption, 1, &shown);
        WindowRun(*window_, stopRequested_).Tell(Severity(severity), u"Текст"_s);
        QCOMPARE(shown, u"Текст"_s);
    }

    // "Дда" is yes; "Нет" has the focus.
    void questionsAreAnsweredInTheBox_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Дда") << 1 << true;
        QTest::newRow("Нет") << 2 << false;
    }

    // One WindowRun asks all four questions in turn, and button 1 must come back as true and
    // button 2 as false from each. A press answers a single box, so it is arranged anew before
    // every question, and shown is overwritten each time.
    void questionsAreAnsweredInTheBox()
    {
        QFETCH(int, button);
        QFETCH(bool, yes);
        WindowRun run(*window_, stopRequested_);
        QString shown;
        PressInMessage(u"Вопрос"_s, button, &shown);
        QCOMPARE(run.ReplaceFiles(u"Book7"_s, 2), yes);
        QCOMPARE(shown, u"Папка книги \"Book7\" уже содержит файлы (2). Заменить их?"_s);
        PressInMessage(u"Вопрос"_s, button, &shown);
        QCOMPARE(run.AppendFiles(u"Book7"_s, 100), yes);
        QCOMPARE(shown, u"Папка книги \"Book7\" уже содержит книгу (100 файлов). Добавить новые "
                        u"файлы в её конец?"_s);
        PressInMessage(u"Вопрос"_s, button, &shown);
        // The two numbers appear in the order they are passed: 3 and 5 become "3 из 5 файлов".
        QCOMPARE(run.Resume(u"Book7"_s, 3, 5), yes);
        QCOMPARE(shown, u"Запись книги \"Book7\" была прервана: на месте 3 из 5 файлов. "
                        u"Продолжить её?"_s);
        PressInMessage(u"Вопрос"_s, button, &shown);
        QCOMPARE(run.StartOver(u"Book7"_s, 4), yes);
        QCOMPARE(shown, u"Начать запись книги \"Book7\" заново? Записанные файлы (4) будут "
                        u"заменены."_s);
    }

    // The same object is asked twice, with the window's flag changed in between, so an answer
    // remembered from construction would fail.
    void aStopIsTheWindowsWord()
    {
        WindowRun run(*window_, stopRequested_);
        QVERIFY(!run.StopRequested());
        stopRequested_ = true;
        QVERIFY(run.StopRequested());
    }
};

TALLYFOLD_TEST(WindowRunTest)
#include "tst_WindowRun.moc"
