// SPDX-License-Identifier: GPL-3.0-or-later
// Drives modal windows from a test: waits (by polling, inside the window's
// own wait) for a window to come up and then acts on it.
#pragma once

#include "windows/ModalWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

namespace tallyfold::test {

// The visible, enabled top-level window with this caption, if any.
inline QWidget* FindWindow(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isEnabled() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

// Runs action(window) once a window titled title is up and ready(window)
// holds. A failure to appear within the timeout is recorded in timedOut.
inline void When(const QString& title, std::function<bool(QWidget*)> ready,
                 std::function<void(QWidget*)> action, bool* timedOut = nullptr,
                 int timeoutMs = 20000)
{
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* window = FindWindow(title);
        if (window && ready(window)) {
            timer->stop();
            timer->deleteLater();
            action(window);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            if (timedOut)
                *timedOut = true;
            // Unblock the wait so that the test can report the failure.
            if (window)
                window->close();
        }
    });
    timer->start(5);
}

// Waits until a window takes keys again after a window it owned closed, as a
// person's next key comes later than a test's.
inline void WaitUntilKeysReach(QWidget* widget)
{
    QWidget* window = widget->window();
    (void)QTest::qWaitFor([window] { return !ModalWindow::KeysHeldBack(window); });
}

inline bool AlwaysReady(QWidget*)
{
    return true;
}

// The message box has settled once the focus has left its text for a button.
inline bool MessageBoxSettled(QWidget* window)
{
    return qobject_cast<QPushButton*>(window->focusWidget()) != nullptr;
}

// Answers the next message box titled title by pressing key on its focused
// button once it has settled.
inline void AnswerMessage(const QString& title, Qt::Key key = Qt::Key_Return,
                          bool* timedOut = nullptr)
{
    When(
        title, MessageBoxSettled,
        [key](QWidget* window) { QTest::keyClick(window->focusWidget(), key); }, timedOut);
}

// Presses button 1..4 of the next message box titled title, from the
// keyboard, once it has settled; its text goes to text when asked.
inline void PressInMessage(const QString& title, int button, QString* text = nullptr)
{
    When(title, MessageBoxSettled, [button, text](QWidget* box) {
        if (text)
            *text = box->findChild<QTextEdit*>(QStringLiteral("Mtext"))->toPlainText();
        QTest::keyClick(box->findChild<QPushButton*>(QStringLiteral("Mbutt%1").arg(button)),
                        Qt::Key_Return);
    });
}

// A shown and active main window to own the modal windows.
class OwnerWindow : public QWidget
{
public:
    OwnerWindow()
    {
        setWindowTitle(QStringLiteral("owner"));
        resize(400, 300);
        show();
        activateWindow();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == this; }))
            qWarning("the owner window did not become active");
    }
};

// No top-level window but the owner may be left visible after a test.
inline int VisibleWindowsOtherThan(const QWidget* owner)
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != owner && window->isVisible())
            ++count;
    }
    return count;
}

// An active owner for each test function, and the check afterwards that the
// modal window is gone and the owner usable again.
class OwnerFixture
{
public:
    void SetUp() { owner_ = std::make_unique<OwnerWindow>(); }
    void TearDown()
    {
        QCOMPARE(VisibleWindowsOtherThan(owner_.get()), 0);
        QVERIFY(owner_->isEnabled());
        owner_.reset();
    }
    OwnerWindow* owner() const { return owner_.get(); }

private:
    std::unique_ptr<OwnerWindow> owner_;
};

} // namespace tallyfold::test
