// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ModalWindow.h"

#include "windows/ScreenFit.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace tallyfold {

namespace {

std::vector<ModalWindow*>& OpenWindows()
{
    static std::vector<ModalWindow*> windows;
    return windows;
}

QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// How long the window system gets to make the owner active again.
constexpr int kActivationMs = 500;

// A key meant for a window must not reach its owner: under wine an answered
// window stays on the screen a while, and a second Enter there is Start. The
// owner ignores key presses until kKeyGuardMs after the window went, and a key
// still held from before until it is released.
class OwnerKeyGuard final : public QObject
{
public:
    void Arm(QWidget* owner)
    {
        if (!owner_)
            QCoreApplication::instance()->installEventFilter(this);
        owner_ = owner;
        since_.start();
        released_ = false;
    }

    bool HoldsBack(const QWidget* window) const
    {
        return owner_ && owner_ == window && since_.elapsed() < kKeyGuardMs;
    }

    // The window has gone from the screen: the time counts from now.
    void Restart(QWidget* owner)
    {
        if (owner_ == owner)
            since_.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!owner_ || !widget || widget->window() != owner_)
            return false;
        const bool inTime = since_.elapsed() < kKeyGuardMs;
        if (type == QEvent::KeyRelease) {
            released_ = true;
            if (!inTime)
                Disarm();
            return inTime;
        }
        const bool held = static_cast<QKeyEvent*>(event)->isAutoRepeat() && !released_;
        if (!inTime && !held) {
            Disarm();
            return false;
        }
        // An accepted override keeps the key's shortcut from firing.
        event->accept();
        return true;
    }

private:
    static constexpr int kKeyGuardMs = 300;

    void Disarm()
    {
        owner_ = nullptr;
        QCoreApplication::instance()->removeEventFilter(this);
    }

    QPointer<QWidget> owner_;
    QElapsedTimer since_;
    bool released_ = false;
};

OwnerKeyGuard& KeyGuard()
{
    static OwnerKeyGuard guard;
    return guard;
}

} // namespace

QWidget* ModalWindow::DefaultOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (auto it = OpenWindows().rbegin(); it != OpenWindows().rend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return MainWindow();
}

bool ModalWindow::KeysHeldBack(const QWidget* window)
{
    return KeyGuard().HoldsBack(window);
}

void ModalWindow::SetMainWindow(QWidget* window)
{
    MainWindow() = window;
}

ModalWindow::ModalWindow(QWidget* owner, QSize clientSize)
    // An owned Qt::Dialog is transient for its owner; the hints drop the close box.
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner)
{
    setFixedSize(clientSize);
    OpenWindows().push_back(this);
}

ModalWindow::~ModalWindow()
{
    KeyGuard().Restart(owner_);
    auto& windows = OpenWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    // Whatever ended the wait, the owner must be usable again.
    if (ownerDisabled_ && owner_) {
        owner_->removeEventFilter(this);
        owner_->setEnabled(true);
    }
}

void ModalWindow::ShowOverOwner()
{
    const QRect area =
        owner_ ? owner_->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        PlaceOnScreen(this, area.center());
    FixWindowFrame(this, false);
    show();
    activateWindow();
    if (owner_) {
        ownerFocus_ = owner_->focusWidget();
        owner_->setEnabled(false);
        ownerDisabled_ = true;
        owner_->installEventFilter(this);
        // Disabling the owner disables its owned windows too.
        setEnabled(true);
    }
}

void ModalWindow::WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ModalWindow::ReleaseOwner(bool giveFocus)
{
    if (!owner_ || !ownerDisabled_)
        return;
    owner_->removeEventFilter(this);
    owner_->setEnabled(true);
    ownerDisabled_ = false;
    KeyGuard().Arm(owner_);
    if (!giveFocus)
        return;
    owner_->activateWindow();
    // The next handler (a message box opened at once, the user's next key)
    // must find the owner active; the window system answers asynchronously.
    const QDeadlineTimer deadline(kActivationMs);
    while (QApplication::activeWindow() != owner_ && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    if (ownerFocus_)
        ownerFocus_->setFocus();
    else
        owner_->setFocus();
}

bool ModalWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner_ && ownerDisabled_ && event->type() == QEvent::WindowActivate) {
        // Not from inside the activation itself: the window system is still
        // busy making the owner active. The innermost window takes it: an
        // outer one is itself disabled.
        QTimer::singleShot(0, this, [] {
            auto& windows = OpenWindows();
            const auto innermost = std::find_if(windows.rbegin(), windows.rend(),
                                                [](ModalWindow* w) { return w->isVisible(); });
            if (innermost != windows.rend() && QApplication::activeWindow() != *innermost) {
                (*innermost)->raise();
                (*innermost)->activateWindow();
            }
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ModalWindow::closeEvent(QCloseEvent* event)
{
    OnSystemClose();
    event->accept();
}

} // namespace tallyfold
