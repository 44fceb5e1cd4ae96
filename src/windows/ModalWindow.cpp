#include "windows/ModalWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

namespace tallyfold {

ModalWindow::ModalWindow(QWidget* owner, QSize clientSize)
    // An owned Qt::Dialog is transient for its owner; the hints drop the close box.
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner)
{
    setFixedSize(clientSize);
}

ModalWindow::~ModalWindow()
{
    // Whatever ended the wait, the owner must be usable again.
    if (ownerDisabled_ && owner_)
        owner_->setEnabled(true);
}

void ModalWindow::ShowOverOwner()
{
    const QRect area =
        owner_ ? owner_->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    activateWindow();
    if (owner_) {
        ownerFocus_ = owner_->focusWidget();
        owner_->setEnabled(false);
        ownerDisabled_ = true;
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
    owner_->setEnabled(true);
    ownerDisabled_ = false;
    if (!giveFocus)
        return;
    owner_->activateWindow();
    if (ownerFocus_)
        ownerFocus_->setFocus();
    else
        owner_->setFocus();
}

void ModalWindow::closeEvent(QCloseEvent* event)
{
    OnSystemClose();
    event->accept();
}

} // namespace tallyfold
