// SPDX-License-Identifier: GPL-3.0-or-later
// The modal pattern every window of ours follows: created for the call,
// shown modeless over the active window (its owner), the owner disabled while
// the window waits, the owner enabled again at the end.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace tallyfold {

class ModalWindow : public QWidget
{
    Q_OBJECT
public:
    ~ModalWindow() override;

    // The owner for a window opened now: the active window; when none is
    // active (without a window manager activation lags behind, as right after
    // another modal window closed), the innermost modal window still open,
    // else the main window.
    static QWidget* DefaultOwner();

    // Whether window still ignores the key that answered a window it owned
    // (pressed again just after, or still held down): it was meant for that
    // window, not its owner.
    static bool KeysHeldBack(const QWidget* window);

    // The window DefaultOwner falls back to; not owned.
    static void SetMainWindow(QWidget* window);

    // Whether a window of ours is on the screen, waiting for its answer.
    static bool AnyShown();

    // Lets events run, sleeping until some arrive, until done() holds. Waits
    // nest: a window opened meanwhile finishes its own wait first.
    static void WaitUntil(const std::function<bool()>& done);

protected:
    // owner is the application's active window at the call, or none.
    ModalWindow(QWidget* owner, QSize clientSize);

    QWidget* owner() const { return owner_; }

    // Centres the window on its owner (on the screen without one), inside the
    // screen's available area, shows it, then disables the owner.
    void ShowOverOwner();

    // Enables the owner again and makes it the active window with the focus
    // where it was, waiting (briefly) until the window system agrees. Call it
    // before hiding: a hidden window hands the focus to no one when there is
    // no window manager.
    void ReleaseOwner();

    // The window manager closed the window (Alt+F4): end the wait.
    virtual void OnSystemClose() = 0;

    void closeEvent(QCloseEvent* event) override;
    // The disabled owner made active (a click on it under a window manager)
    // hands the activation on to the window it waits for, as Windows does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> owner_;
    QPointer<QWidget> ownerFocus_;
    bool ownerDisabled_ = false;
};

} // namespace tallyfold
