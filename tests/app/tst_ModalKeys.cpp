// SPDX-License-Identifier: GPL-3.0-or-later
// The main window around its boxes: the keys just after one, a close while
// one is up, the focus given back to the picker's list.
#include "FileFixtures.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"
#include "windows/Vexod.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Counts the presses of key that reach a control and keeps them from it
// (Return there is Start).
struct KeyCatcher : QObject
{
    explicit KeyCatcher(int caught) : key(caught) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != key)
            return false;
        ++count;
        return true;
    }
    int key;
    int count = 0;
};

void SendKey(QWidget* to, QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    const QString text = key == Qt::Key_Space ? u" "_s : QString();
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(to, &event);
}

const QString kPickerTitle = u"Открыть папку с mp3-файлами."_s;

} // namespace

class ModalKeysTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
    AppState& state_ = TheAppState();
    std::unique_ptr<frmMain> window_;

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->path() + u'/';
        QDir().mkpath(root_ + u"app"_s);
        QDir().mkpath(root_ + u"res"_s);
        QDir().mkpath(root_ + u"src/inner"_s);
        for (int k = 1; k <= 3; ++k)
            WriteBytes(root_ + u"src/%1.mp3"_s.arg(k), Pattern(k, 3000));
        state_ = AppState();
        state_.AppDir = root_ + u"app/"_s;
        SetSettingsFile(state_.AppDir + u"Tallyfold.ini"_s);
        QVERIFY(WriteFirstRunDefaults(root_).ok());
        QVERIFY(IniWrite(state_.IniPath(), u"General"_s, u"rezult"_s, root_ + u"res/"_s).ok());
        window_ = std::make_unique<frmMain>();
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }));
    }

    void cleanup()
    {
        QCOMPARE(VisibleWindowsOtherThan(window_.get()), 0);
        window_.reset();
    }

    // The count message answered from the keyboard (or with the mouse), and
    // what comes next on the book name: only the answering key, pressed again
    // within the moment or held down, is not the window's.
    void onlyTheAnsweringKeyIsHeldBack_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("pressed");  // the key pressed next
        QTest::addColumn<bool>("holdIt");  // the answering key stays down
        QTest::addColumn<QString>("next"); // again, x11 (release+press), windows (presses)
        QTest::addColumn<int>("reached");  // its presses that reach the name
        const int ret = Qt::Key_Return;
        const int enter = Qt::Key_Enter;
        const int space = Qt::Key_Space;
        QTest::newRow("Return, Return at once") << ret << ret << false << u"again"_s << 0;
        QTest::newRow("Enter, Enter at once") << enter << enter << false << u"again"_s << 0;
        QTest::newRow("Space, Space at once") << space << space << false << u"again"_s << 0;
        QTest::newRow("Space, Return at once") << space << ret << false << u"again"_s << 1;
        QTest::newRow("Return held, X11 repeats") << ret << ret << true << u"x11"_s << 0;
        QTest::newRow("Return held, Windows repeats") << ret << ret << true << u"windows"_s << 0;
    }

    void onlyTheAnsweringKeyIsHeldBack()
    {
        QFETCH(int, answer);
        QFETCH(int, pressed);
        QFETCH(bool, holdIt);
        QFETCH(QString, next);
        QFETCH(int, reached);
        const auto key = Qt::Key(pressed);
        When(u"Сообщение."_s, MessageBoxSettled, [answer, holdIt](QWidget* box) {
            QWidget* button = box->focusWidget();
            if (holdIt)
                QTest::keyPress(button, Qt::Key(answer));
            else
                QTest::keyClick(button, Qt::Key(answer));
        });
        window_->OpenFolder(root_ + u"src/"_s);
        QLineEdit* name = window_->Namet();
        QCOMPARE(window_->focusWidget(), name);
        KeyCatcher caught(key);
        name->installEventFilter(&caught);
        if (next == u"again"_s) {
            QTest::keyClick(name, key);
        } else {
            QTest::qWait(400); // held past the moment after the box
            for (int repeat = 0; repeat < 3; ++repeat) {
                if (next == u"x11"_s)
                    SendKey(name, QEvent::KeyRelease, key, true);
                SendKey(name, QEvent::KeyPress, key, true);
            }
            SendKey(name, QEvent::KeyRelease, key, false);
        }
        const int heldBack = caught.count;
        // Every other key reaches the name at once.
        name->clear();
        QTest::keyClicks(name, u"Alpha12345"_s);
        name->removeEventFilter(&caught);
        QCOMPARE(heldBack, reached);
        QCOMPARE(name->text(), u"Alpha12345"_s);
        if (holdIt) {
            // Released and pressed anew, the key is the window's again.
            name->installEventFilter(&caught);
            QTest::keyClick(name, key);
            name->removeEventFilter(&caught);
            QCOMPARE(caught.count, 1);
        }
    }

    // The window manager's close of the disabled main window is refused while
    // a box is up, and nothing of it is left once the box is answered.
    void aCloseWaitsForTheBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("the picker") << kPickerTitle;
        QTest::newRow("the count message") << u"Сообщение."_s;
    }

    void aCloseWaitsForTheBox()
    {
        QFETCH(QString, box);
        bool openDuringTheBox = false;
        When(box, AlwaysReady, [&](QWidget* shown) {
            window_->close();
            openDuringTheBox = window_->isVisible();
            shown->close();
        });
        if (box == kPickerTitle)
            window_->Open();
        else
            window_->OpenFolder(root_ + u"src/"_s);
        QVERIFY(openDuringTheBox);
        QTest::qWait(100);
        QVERIFY(window_->isVisible());
    }

    // Qt drops a quit asked before its loop runs; the program must still end.
    void aCloseBeforeTheLoopRunsEndsTheProgramOnceItRuns()
    {
        window_->close();
        QTimer fallback;
        fallback.setSingleShot(true);
        connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        fallback.start(5000);
        QCOMPARE(QApplication::exec(), 0);
    }

    // "ogg" refused at the question, then a click on Quit: out at once.
    void quitSkipsTheExtensionQuestion()
    {
        When(u"Сообщение."_s, MessageBoxSettled,
             [](QWidget* box) { QTest::keyClick(box->focusWidget(), Qt::Key_Return); });
        window_->OpenFolder(root_ + u"src/"_s);
        window_->Vext()->setFocus();
        window_->Vext()->setText(u"ogg"_s);
        PressInMessage(u"Вопрос"_s, 2);
        window_->PriorCheck()->setFocus(); // leaving the box asks; "Нет"
        QCOMPARE(window_->focusWidget(), window_->Vext());
        int asked = 0;
        When(
            u"Вопрос"_s, AlwaysReady,
            [&asked](QWidget* question) {
                ++asked;
                question->close();
            },
            nullptr, 500);
        QTest::mouseClick(window_->ButtQuit(), Qt::LeftButton);
        QCOMPARE(asked, 0);
        QVERIFY(!window_->isVisible());
        QVERIFY(!window_->ButtStart()->isEnabled()); // nothing starts with "ogg" unasked
    }

    // Each box over the picker gives the keyboard back to its list.
    void thePickersListHasTheKeysAfterEachBox_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("a failed Create") << u"create existing"_s;
        QTest::newRow("the input box cancelled") << u"create cancelled"_s;
        QTest::newRow("the delete question declined") << u"delete"_s;
    }

    void thePickersListHasTheKeysAfterEachBox()
    {
        QFETCH(QString, step);
        state_.SourceDir = root_;
        QString focusAfter;
        QString activeAfter;
        QListWidget* list = nullptr;
        const auto active = [](QWidget* picker) { return QApplication::activeWindow() == picker; };
        When(kPickerTitle, active, [&](QWidget* picker) {
            list = picker->findChild<QListWidget*>(u"DirList"_s);
            list->setCurrentItem(list->findItems(u"src"_s, Qt::MatchExactly).first());
            if (step == u"delete"_s) {
                PressInMessage(u"Вопрос"_s, 2);
                QTest::keyClick(list, Qt::Key_Delete);
            } else {
                When(u"Создать новую папку"_s, AlwaysReady, [step](QWidget* input) {
                    auto* text = input->findChild<QLineEdit*>(u"InText"_s);
                    if (step == u"create cancelled"_s) {
                        QTest::keyClick(text, Qt::Key_Escape);
                        return;
                    }
                    text->setText(u"src"_s);
                    PressInMessage(u"Внимание!"_s, 1);
                    QTest::keyClick(text, Qt::Key_Return);
                });
                QTest::keyClick(list, Qt::Key_F3);
            }
            (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == picker; }, 2000);
            if (QWidget* focus = QApplication::focusWidget())
                focusAfter = focus->objectName();
            if (QWidget* active = QApplication::activeWindow())
                activeAfter = active->windowTitle();
            WaitUntilKeysReach(picker);
            QTest::keyClick(list, Qt::Key_Escape);
        });
        window_->Open();
        QCOMPARE(activeAfter, kPickerTitle);
        QCOMPARE(focusAfter, u"DirList"_s);
    }
};

TALLYFOLD_TEST(ModalKeysTest)
#include "tst_ModalKeys.moc"
