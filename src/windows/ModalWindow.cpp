// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ModalWindow.h"

#include "windows/WindowFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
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
        move(area.center() - rect().center());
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
