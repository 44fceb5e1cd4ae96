// SPDX-License-Identifier: GPL-3.0-or-later
// The message box as a user meets it: captions, buttons, focus, sound, the
// settling pause, keyboard-only answers and the owner's state.
#include "ModalDriver.h"
#include "RecordingSounds.h"
#include "TestMain.h"
#include "core/AppState.h"
#include "windows/FrmMessage.h"
#include "windows/MessageStyle.h"
#include "windows/ModMessage.h"
#include "windows/ModalWindow.h"
#include "windows/Sounds.h"
#include "windows/VEXIn.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Gives one entry for each of Mbutt1 to Mbutt4, with "-" for a hidden button, so that a caption's
// place in the list also tells which button bears it. For code 2 this gives "-", "Закрыть", "-",
// "-". It must run while the box is open, because the children of a hidden window count as not
// visible.
QStringList VisibleCaptions(QWidget* box)
{
    QStringList captions;
    for (int i = 1; i <= 4; ++i) {
        auto* button = box->findChild<QPushButton*>(u"Mbutt%1"_s.arg(i));
        captions << (button->isVisible() ? button->text() : u"-"_s);
    }
    return captions;
}

// Counts the events of one type that reach the objects it filters.
struct EventCounter : QObject
{
    explicit EventCounter(QEvent::Type counted) : type(counted) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts matching events and returns false, so the watched object still receives them and
        // its behaviour does not change.
        count += event->type() == type ? 1 : 0;
        return false;
    }
    QEvent::Type type;
    int count = 0;
};

} // namespace

// ShowMessage blocks until the box is answered, so the answer is armed first, by When with a
// callback or by AnswerMessage or PressInMessage. Most callbacks wait for MessageBoxSettled, since
// a press during the opening pause is discarded. TheAppState().MessageResult is the state shared
// with the box: it is 0 while there is no answer, then holds the number of the button, as
// ShowMessage returns it.
class MessageBoxTest : public QObject
{
    Q_OBJECT
private:
    OwnerFixture fixture_;

private slots:
    void init() { fixture_.SetUp(); }
    void cleanup() { fixture_.TearDown(); }

    void showsTheStyleAndAnswersFromTheKeyboard_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("answer");
        const QString no = u"-"_s;
        // The title "not" asks for the caption that belongs to the style. The answer is the number
        // in the name of the focused button, so Mbutt1 gives 1.
        QTest::newRow("67 default") << 67 << u"not"_s << u"Вопрос"_s
                                    << QStringList{u"Дда"_s, u"Нет"_s, no, no} << u"Mbutt1"_s << 1;
        QTest::newRow("83 focus on no")
            << 83 << u"not"_s << u"Вопрос"_s << QStringList{u"Дда"_s, u"Нет"_s, no, no}
            << u"Mbutt2"_s << 2;
        QTest::newRow("2 close") << 2 << u"not"_s << u"Ошибка!"_s
                                 << QStringList{no, u"Закрыть"_s, no, no} << u"Mbutt2"_s << 2;
        // The capital N makes this an ordinary title: the comparison with "not" is case-sensitive,
        // and the caption stays "Not".
        QTest::newRow("title kept as given")
            << 97 << u"Not"_s << u"Not"_s << QStringList{u"ОК"_s, no, no, no} << u"Mbutt1"_s << 1;
        QTest::newRow("20 replace set")
            << 20 << u"not"_s << u"Ошибка!"_s
            << QStringList{u"Пропустить"_s, u"Заменить"_s, u"Отмена"_s, u"Добавить"_s}
            << u"Mbutt3"_s << 3;
    }

    void showsTheStyleAndAnswersFromTheKeyboard()
    {
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        QFETCH(QString, focused);
        QFETCH(int, answer);
        QStringList seen;
        QString seenFocus;
        bool ownerDisabled = false;
        When(caption, MessageBoxSettled, [&](QWidget* box) {
            seen = VisibleCaptions(box);
            seenFocus = box->focusWidget()->objectName();
            ownerDisabled = !fixture_.owner()->isEnabled();
            // Return goes to whichever button has the focus, so the answer also confirms that the
            // focus is where the style puts it.
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(ShowMessage(u"Текст\r\nсообщения"_s, code, title), answer);
        QCOMPARE(seen, buttons);
        QCOMPARE(seenFocus, focused);
        QVERIFY(ownerDisabled);
        // The owner was disabled while the box was open and must be usable again by the time
        // ShowMessage returns.
        QVERIFY(fixture_.owner()->isEnabled());
        // The result outlives the box, and code that reads it from the state must see the same
        // number as the caller of ShowMessage.
        QCOMPARE(int(TheAppState().MessageResult), answer);
    }

    void soundTypeAndNoSoundForZero()
    {
        // Must exist before the first box opens, so that it can record the sounds of all three.
        RecordingSounds sounds;
        AnswerMessage(u"Сообщение."_s);
        ShowMessage(u"x"_s, 97, u"not"_s);
        AnswerMessage(u"Ошибка!"_s);
        ShowMessage(u"x"_s, 0, u"not"_s);
        AnswerMessage(u"Ошибка!"_s);
        ShowMessage(u"x"_s, 1, u"not"_s);
        // Three boxes leave two entries: code 97 gives 64, code 0 adds nothing and code 1 gives
        // 16.
        QCOMPARE(sounds.types, (QList<int>{64, 16}));
    }

    void aButtonPressedDuringThePauseDoesNotAnswer()
    {
        bool pressedEarly = false;
        When(
            u"Внимание!"_s, [](QWidget* box) { return !MessageBoxSettled(box); },
            [&](QWidget* box) {
                // click() presses the button from code, without a mouse event; a real mouse click
                // would be ignored and would not test the pause.
                box->findChild<QPushButton*>(u"Mbutt1"_s)->click();
                pressedEarly = TheAppState().MessageResult == 1;
                // Armed from inside the first callback, because the box stays open after the early
                // press and needs a second one once it has settled.
                AnswerMessage(u"Внимание!"_s, Qt::Key_Space);
            });
        QCOMPARE(ShowMessage(u"x"_s, 33, u"not"_s), 1);
        QVERIFY(pressedEarly); // the press counted, and was then cleared
    }

    void thePauseIsBoundedByTimeHoweverSlowAPump()
    {
        // Every pump finds an event that costs 20 µs, as a pump under wine
        // costs a round trip: 300,001 of them would take six seconds.
        struct SlowEvents : QObject
        {
            bool eventFilter(QObject*, QEvent* event) override
            {
                // Installed on the application, the filter sees the events of all its objects in
                // this thread, and slows down just the timer ones.
                if (event->type() == QEvent::Timer)
                    QThread::usleep(20);
                return false;
            }
        } slow;
        QCoreApplication::instance()->installEventFilter(&slow);
        QTimer busy;
        // A timer with interval 0 fires on every pass of the event loop, so the box finds an event
        // to handle each time it pumps.
        busy.start(0);
        QElapsedTimer clock;
        // Stays -1 if the callback does not run, which the check at the end rejects.
        qint64 settledAfter = -1;
        When(u"Сообщение."_s, MessageBoxSettled, [&](QWidget* box) {
            settledAfter = clock.elapsed();
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        // Started right before the box opens, so that the measured time is that of the opening and
        // the pause.
        clock.start();
        QCOMPARE(ShowMessage(u"x"_s, 97, u"not"_s), 1);
        // If the comparison above fails and returns, the destruction of slow ends the filtering as
        // well.
        QCoreApplication::instance()->removeEventFilter(&slow);
        // Two seconds lie well above a pause bounded by time and well below the six that a pause
        // bounded by a count of pumps would take here.
        QVERIFY2(settledAfter >= 0 && settledAfter < 2000,
                 qPrintable(QString::number(settledAfter)));
    }

    void aMouseClickDoesNotAnswerButEnterDoes()
    {
        bool stillOpen = false;
        When(u"Сообщение."_s, MessageBoxSettled, [&](QWidget* box) {
            // Sends a real press and release through the event system, unlike click(), so the box
            // can tell that the mouse was used.
            QTest::mouseClick(box->findChild<QPushButton*>(u"Mbutt1"_s), Qt::LeftButton);
            // Leaves time for a close that would come late, so that stillOpen does not report an
            // answer as missing too early.
            QTest::qWait(20);
            stillOpen = box->isVisible() && TheAppState().MessageResult == 0;
            // Key_Enter is the keypad key; the other tests mostly use Key_Return, and both have to
            // answer.
            QTest::keyClick(box->focusWidget(), Qt::Key_Enter);
        });
        QCOMPARE(ShowMessage(u"x"_s, 97, u"not"_s), 1);
        QVERIFY(stillOpen);
    }

    // Code 0 shows Cancel as the third button, so Esc answers 3. Code 97 shows OK alone, so Esc
    // must leave the box open and the result at 0 until Return answers it.
    void escapePressesCancelOnlyWhenShown()
    {
        When(u"Ошибка!"_s, MessageBoxSettled,
             [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QCOMPARE(ShowMessage(u"x"_s, 0, u"not"_s), 3);

        bool stillOpen = false;
        When(u"Сообщение."_s, MessageBoxSettled, [&](QWidget* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            stillOpen = TheAppState().MessageResult == 0;
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(ShowMessage(u"x"_s, 97, u"not"_s), 1);
        QVERIFY(stillOpen);
    }

    void enterAndEscapeFromTheTextReachTheButtons_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("backTab"); // move the focus one button back first
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        // Code 83 starts with the focus on Mbutt2, so Enter from the text gives 2. In the next row
        // Backtab first moves the focus to Mbutt1, and the same key must then give 1.
        QTest::newRow("Enter: the default button")
            << 83 << u"Вопрос"_s << false << int(Qt::Key_Return) << 2;
        QTest::newRow("Enter: the button focused last")
            << 83 << u"Вопрос"_s << true << int(Qt::Key_Return) << 1;
        QTest::newRow("keypad Enter") << 97 << u"Сообщение."_s << false << int(Qt::Key_Enter) << 1;
        QTest::newRow("Esc: cancel") << 0 << u"Ошибка!"_s << false << int(Qt::Key_Escape) << 3;
    }

    // A click into the text takes the focus from the buttons; the keys must
    // still answer the box.
    void enterAndEscapeFromTheTextReachTheButtons()
    {
        QFETCH(int, code);
        QFETCH(QString, caption);
        QFETCH(bool, backTab);
        QFETCH(int, key);
        QFETCH(int, answer);
        bool textFocused = false;
        bool answeredByKey = false;
        When(caption, MessageBoxSettled, [&](QWidget* box) {
            if (backTab)
                QTest::keyClick(box->focusWidget(), Qt::Key_Backtab);
            auto* text = box->findChild<QTextEdit*>(u"Mtext"_s);
            // The viewport is the child of a text edit that receives its mouse events. It passes
            // the focus on to the edit, which is why the next line compares with text.
            QTest::mouseClick(text->viewport(), Qt::LeftButton);
            textFocused = box->focusWidget() == text;
            // A real keypad Enter carries this modifier, so a handler that accepts Return without
            // modifiers alone would miss it.
            const Qt::KeyboardModifiers keypad =
                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(text, Qt::Key(key), keypad);
            answeredByKey = TheAppState().MessageResult != 0;
            // Closes a box that ignored the key, so that ShowMessage can return. Closing gives an
            // answer too, and for code 83 it is 2, the same as in the first row; answeredByKey is
            // what tells the two apart.
            if (!answeredByKey)
                box->close();
        });
        QCOMPARE(ShowMessage(u"x"_s, code, u"not"_s), answer);
        QVERIFY(textFocused);
        QVERIFY(answeredByKey);
    }

    // Under a window manager a click on the disabled owner makes it active;
    // the box must take the activation back, or its keys go nowhere.
    void activatingTheOwnerHandsTheActivationToTheBox()
    {
        EventCounter ownerActivations(QEvent::WindowActivate);
        fixture_.owner()->installEventFilter(&ownerActivations);
        QString activeAfter;
        When(u"Сообщение."_s, MessageBoxSettled, [&](QWidget* box) {
            fixture_.owner()->activateWindow();
            (void)QTest::qWaitFor(
                [&] { return ownerActivations.count > 0 && QApplication::activeWindow() == box; },
                2000);
            // If no window is active, the string stays empty and the comparison at the end fails.
            if (QWidget* active = QApplication::activeWindow())
                activeAfter = active->windowTitle();
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(ShowMessage(u"x"_s, 97, u"not"_s), 1);
        fixture_.owner()->removeEventFilter(&ownerActivations);
        QVERIFY(ownerActivations.count > 0); // the owner did become active
        QCOMPARE(activeAfter, u"Сообщение."_s);
    }

    // Under wine an answered box stays on the screen a while: a second Enter
    // pressed then must not reach the owner, where Enter may start a run.
    void keysJustAfterTheBoxAreHeldBackFromItsOwner()
    {
        EventCounter presses(QEvent::KeyPress);
        QWidget* owner = fixture_.owner();
        AnswerMessage(u"Сообщение."_s);
        QCOMPARE(ShowMessage(u"x"_s, 97, u"not"_s), 1);
        owner->installEventFilter(&presses); // runs after the application's filters
        // A press without its release: the key counts as down until the keyRelease below, and this
        // is what the repeat event relies on.
        QTest::keyPress(owner, Qt::Key_Return);
        const int atOnce = presses.count;
        // The last argument marks the event as an auto-repeat, as the system sends it while a key
        // is held down.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        (void)QTest::qWaitFor([owner] { return !ModalWindow::KeysHeldBack(owner); });
        QCoreApplication::sendEvent(owner, &held); // the same key, still down
        const int whileHeld = presses.count;
        // The release ends the old press. The counter watches KeyPress, so the release does not
        // change it, and the click that follows must bring the count from 0 to exactly 1.
        QTest::keyRelease(owner, Qt::Key_Return);
        QTest::keyClick(owner, Qt::Key_Return); // pressed anew
        owner->removeEventFilter(&presses);
        QCOMPARE(atOnce, 0);
        QCOMPARE(whileHeld, 0);
        QCOMPARE(presses.count, 1);
    }

    void closeByTheWindowManagerAnswersAndFreesTheOwner_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("answer");
        // Closing the window answers as Cancel when that button is shown, here 3, even with Help
        // beside it in the next row. Without Cancel the last visible button counts: 2 for yes/no
        // and 1 for a lone OK.
        QTest::newRow("cancel shown") << 0 << u"Ошибка!"_s << 3;
        QTest::newRow("cancel and help shown: cancel") << 8 << u"Ошибка!"_s << 3;
        QTest::newRow("yes/no: the last one") << 83 << u"Вопрос"_s << 2;
        QTest::newRow("ok only") << 97 << u"Сообщение."_s << 1;
    }

    void closeByTheWindowManagerAnswersAndFreesTheOwner()
    {
        QFETCH(int, code);
        QFETCH(QString, caption);
        QFETCH(int, answer);
        When(caption, MessageBoxSettled, [](QWidget* box) { box->close(); });
        QCOMPARE(ShowMessage(u"x"_s, code, u"not"_s), answer);
        QVERIFY(fixture_.owner()->isEnabled());
    }

    void aBoxNestedInAnInputBox()
    {
        QString nestedAnswer;
        When(u"Создать новую папку"_s, AlwaysReady, [&](QWidget* input) {
            AnswerMessage(u"Внимание!"_s);
            // Runs a second modal wait inside the callback of the first, so InBox is still waiting
            // further down the stack until this returns.
            nestedAnswer = QString::number(ShowMessage(u"inner"_s, 33, u"not"_s));
            // The inner box took the input box as its owner and gave it back.
            QVERIFY(input->isEnabled());
            // Keys are held back from an owner for a while after its box closes, and here the
            // input box is that owner; a Return sent at once would be lost.
            WaitUntilKeysReach(input);
            QTest::keyClick(input->findChild<QLineEdit*>(u"InText"_s), Qt::Key_Return);
        });
        // The proposed name must come back unchanged, which shows that the inner box's answer did
        // not end or alter the outer one.
        QCOMPARE(InBox(u"Введите имя папки:"_s, u"Создать новую папку"_s, u"Новая папка"_s, 0, 0),
                 u"Новая папка"_s);
        QCOMPARE(nestedAnswer, u"1"_s);
        QVERIFY(fixture_.owner()->isEnabled());
    }

    void soundIdOfEachStyle_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sound");
        QTest::newRow("1 error") << 1 << u"dialog-error"_s;
        QTest::newRow("33 question") << 33 << u"dialog-question"_s;
        QTest::newRow("65 warning") << 65 << u"dialog-warning"_s;
        QTest::newRow("97 information") << 97 << u"dialog-information"_s;
        QTest::newRow("2: type 17, the bell") << 2 << QString();
    }

    void soundIdOfEachStyle()
    {
        QFETCH(int, code);
        QFETCH(QString, sound);
        RecordingSounds sounds;
        // The style supplies both the caption to wait for and the button to press, so a row needs
        // just its code and its sound.
        PressInMessage(StyleFor(code).defaultTitle, StyleFor(code).focusedButton() + 1);
        ShowMessage(u"x"_s, code, u"not"_s);
        // Must come before first(), which needs a list that is not empty; a failure here returns
        // from the test.
        QCOMPARE(sounds.types.size(), 1);
        QCOMPARE(SoundEventId(sounds.types.first()), sound);
    }

    // A deep path or a long name loses its middle, so that the last line
    // (the count, the question) shows; lines with nothing long to shorten
    // keep the scroll bar, so that nothing is hidden without a sign.
    void aLongTextShowsItsLastLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<QString>("lastLine");
        // The name has 130 characters, so the path cannot fit and its middle gives way to an
        // ellipsis; the count on the last line must survive whole.
        QTest::newRow("a deep path")
            << u"/home/user/"_s + QString(130, u'x') + u"/Книга/\r\nОбнаружено 1 mp3-файлов."_s
            << false << u"Обнаружено 1 mp3-файлов."_s;
        QTest::newRow("a long book name in a question")
            << u"Папка книги \""_s + QString(125, u'Ж') +
                   u"\" уже содержит файлы (3).\r\nЗаменить их?"_s
            << false << u"Заменить их?"_s;
        // No line here is long enough to shorten, so the text stays complete and the scroll bar
        // gives the sign that there is more.
        QTest::newRow("many short lines") << u"1\r\n2\r\n3\r\n4\r\n5\r\n6"_s << true << u"6"_s;
    }

    void aLongTextShowsItsLastLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, scrolls);
        QFETCH(QString, lastLine);
        bool scrolled = false;
        QString shown;
        QSize size;
        When(u"Сообщение."_s, MessageBoxSettled, [&](QWidget* box) {
            auto* mtext = box->findChild<QTextEdit*>(u"Mtext"_s);
            scrolled = mtext->verticalScrollBar()->isVisible() &&
                       mtext->verticalScrollBar()->maximum() > 0;
            // Reads the text as the box holds it, after any shortening, and not as it was passed
            // in.
            shown = mtext->toPlainText();
            size = box->size();
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        ShowMessage(text, 97, u"Сообщение."_s);
        QCOMPARE(scrolled, scrolls);
        // This shows that the last line is still in the text; that it is also in view follows from
        // the check above, as nothing has to scroll.
        QVERIFY2(shown.endsWith(lastLine), qPrintable(shown));
        // Shortening and scrolling exclude each other: the ellipsis must appear exactly in the
        // rows that do not scroll.
        QCOMPARE(shown.contains(u'…'), !scrolls);
        QCOMPARE(size, QSize(450, 90)); // the box keeps its size
    }

    void withoutAnActiveWindowTheMainWindowOwnsTheBox()
    {
        ModalWindow::SetMainWindow(fixture_.owner());
        // As right after another modal window closed, before the window
        // system made the main window active again.
        QApplication::setActiveWindow(nullptr);
        bool owned = false;
        When(u"Сообщение."_s, MessageBoxSettled, [&](QWidget* box) {
            // Both halves matter: the main window has to be the parent of the box and also be
            // blocked while the box is open.
            owned = box->parentWidget() == fixture_.owner() && !fixture_.owner()->isEnabled();
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(ShowMessage(u"x"_s, 97, u"not"_s), 1);
        // The main window is kept outside this object, so it is reset here; otherwise the next
        // test would find an owner where it expects none.
        ModalWindow::SetMainWindow(nullptr);
        QVERIFY(owned);
        QCOMPARE(QApplication::activeWindow(), fixture_.owner());
    }

    void withoutAnActiveWindowTheBoxHasNoOwner()
    {
        fixture_.owner()->hide();
        // Hiding the window takes effect on the active window with a delay, and the box chooses
        // its owner when it opens, so the test waits for the state first.
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }));
        AnswerMessage(u"Сообщение."_s);
        // No main window is set here either, so the box opens without an owner and must still take
        // the key and return its answer.
        QCOMPARE(ShowMessage(u"x"_s, 97, u"not"_s), 1);
        fixture_.owner()->show();
    }
};

TALLYFOLD_TEST(MessageBoxTest)
#include "tst_MessageBox.moc"
