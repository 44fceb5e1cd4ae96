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

// The keys that answer a window: a focused button's Return, keypad Enter
// and Space, and Esc.
bool IsAnswerKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Escape;
}

bool IsOpenWindow(const QWidget* window)
{
    const auto& windows = OpenWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The key that answered a window must not reach its owner as well: under wine
// an answered window stays on the screen a while, and a second Enter there is
// Start. The owner does not get that key pressed again within kKeyGuardMs
// after the window went, nor the key held down (auto-repeat) until it is
// released; every other key reaches it at once, even those that still arrive
// at the answered window.
class OwnerKeyGuard final : public QObject
{
public:
    // Watches every key from the first window on: the answer is a key the
    // window itself received.
    void Watch()
    {
        if (watching_)
            return;
        QCoreApplication::instance()->installEventFilter(this);
        watching_ = true;
    }

    // window, owned by owner, has been answered.
    void Arm(QWidget* owner, QWidget* window)
    {
        owner_ = owner;
        answered_ = window;
        key_ = lastWindow_ == window ? lastKey_ : 0;
        released_ = !lastKeyDown_;
        since_.start();
    }

    bool HoldsBack(const QWidget* window) const
    {
        return owner_ && owner_ == window && key_ != 0 &&
               (since_.elapsed() < kKeyGuardMs || !released_);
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
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QWidget* window = widget->window();
        if (type == QEvent::MouseButtonPress && IsOpenWindow(window)) {
            lastKey_ = 0; // a click answers with no key
            lastWindow_ = window;
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && IsOpenWindow(window) && window != answered_) {
            if (type == QEvent::KeyPress) {
                lastKey_ = IsAnswerKey(key->key()) ? key->key() : 0;
                lastWindow_ = window;
                lastKeyDown_ = true;
            }
        }
        if (type == QEvent::KeyRelease && !key->isAutoRepeat() && key->key() == lastKey_)
            lastKeyDown_ = false;
        if (!owner_ || (window != owner_ && window != answered_))
            return false;
        if (HeldBack(type, key)) {
            // An accepted override keeps the key's shortcut from firing.
            event->accept();
            return true;
        }
        if (window == answered_ && type != QEvent::ShortcutOverride) {
            // Typed on: the answered window only waits to go, the owner reads on.
            QWidget* target = owner_->focusWidget() ? owner_->focusWidget() : owner_.data();
            QCoreApplication::sendEvent(target, event);
            return true;
        }
        return false;
    }

private:
    static constexpr int kKeyGuardMs = 300;

    bool HeldBack(QEvent::Type type, const QKeyEvent* key)
    {
        if (key_ == 0 || key->key() != key_)
            return false;
        const bool inTime = since_.elapsed() < kKeyGuardMs;
        const bool stillDown = !released_;
        if (type == QEvent::KeyRelease && !key->isAutoRepeat())
            released_ = true;
        // X11 repeats a held key as release and press pairs, Windows as presses.
        if (key->isAutoRepeat() || type == QEvent::KeyRelease)
            return stillDown || inTime;
        // A press held back is held back until it is released too.
        if (inTime && type == QEvent::KeyPress)
            released_ = false;
        return inTime;
    }

    bool watching_ = false;
    QPointer<QWidget> owner_;
    QPointer<QWidget> answered_;
    int key_ = 0;
    QElapsedTimer since_;
    bool released_ = true;
    // The last key a modal window received, and whether it is still down.
    QPointer<QWidget> lastWindow_;
    int lastKey_ = 0;
    bool lastKeyDown_ = false;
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

bool ModalWindow::AnyShown()
{
    const auto& windows = OpenWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const ModalWindow* w) { return w->isVisible(); });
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
    KeyGuard().Watch();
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
        owner_ ? DrawnFrame(owner_) : (screen() ? screen()->availableGeometry() : QRect());
    // The frame first: placed by its centre, the window needs the frame it
    // will have.
    FixWindowFrame(this, false);
    if (area.isValid())
        PlaceOnScreen(this, area.center());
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

void ModalWindow::ReleaseOwner()
{
    if (!owner_ || !ownerDisabled_)
        return;
    owner_->removeEventFilter(this);
    owner_->setEnabled(true);
    ownerDisabled_ = false;
    KeyGuard().Arm(owner_, this);
    // Disabling the owner took the focus from its control; keys typed on
    // while the owner becomes active go there.
    if (ownerFocus_)
        ownerFocus_->setFocus();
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
    else if (!owner_->focusWidget())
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
