// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ScreenFit.h"

#include "windows/Twips.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tallyfold {

namespace {

// A frame's margins before the window manager has said: a usual title bar
// and border.
constexpr QMargins kFrameGuess(4, 28, 4, 4);

QMargins FrameMargins(const QWidget* window)
{
    if (const std::optional<QMargins> drawn = SystemFrameMargins(window))
        return *drawn;
    // Not shown yet, an owned window takes its owner's frame: one window
    // manager draws both.
    const QWidget* framed = window;
    if (!window->isVisible() && window->parentWidget())
        framed = window->parentWidget()->window();
    if (!framed->isVisible())
        return kFrameGuess;
    const QRect frame = DrawnFrame(framed);
    const QRect client = framed->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

QRect AvailableArea(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Watches a placed window: a frame added or changed by the window manager
// moves it back inside the area, and full screen or maximised (which the
// fixed layout cannot fill) is undone.
class ScreenKeeper final : public QObject
{
public:
    ScreenKeeper(QWidget* window, QPoint centre) : QObject(window), window_(window), centre_(centre)
    {
        window->installEventFilter(this);
    }

    void SetCentre(QPoint centre) { centre_ = centre; }

    void Place()
    {
        const QRect area = AvailableArea(window_);
        if (!area.isValid())
            return;
        const QMargins frame = FrameMargins(window_);
        const QSize frameSize = window_->size().grownBy(frame);
        const QPoint topLeft = PlaceInside(frameSize, centre_, area);
        // move() places the frame's top-left once the frame is known, by
        // Qt's idea of the frame: where the drawn one differs, by that.
        const QPoint drawn = DrawnFrame(window_).topLeft();
        if (drawn != topLeft)
            window_->move(topLeft + window_->frameGeometry().topLeft() - drawn);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (window_->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
                // Not from inside the change itself: the window system is still at it.
                QTimer::singleShot(0, this, [this] {
                    window_->setWindowState(window_->windowState() &
                                            ~(Qt::WindowFullScreen | Qt::WindowMaximized));
                });
            }
            break;
        case QEvent::Move:
        case QEvent::Show:
            // A window manager that keeps moving the window back wins: the
            // corrections are few.
            if (corrections_ < kMostCorrections && !Inside()) {
                ++corrections_;
                QTimer::singleShot(0, this, [this] { Place(); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int kMostCorrections = 8;

    bool Inside() const
    {
        const QRect area = AvailableArea(window_);
        const QRect frame = DrawnFrame(window_);
        return !area.isValid() || area.contains(frame) || frame.topLeft() == area.topLeft();
    }

    QWidget* window_;
    QPoint centre_;
    int corrections_ = 0;
};

} // namespace

QRect DrawnFrame(const QWidget* window)
{
    if (const std::optional<QMargins> drawn = SystemFrameMargins(window))
        return window->geometry().marginsAdded(*drawn);
    return window->frameGeometry();
}

double FittingScale(QSize client, QMargins frame, QSize area)
{
    if (client.isEmpty())
        return 1;
    const double across = double(area.width() - frame.left() - frame.right()) / client.width();
    const double down = double(area.height() - frame.top() - frame.bottom()) / client.height();
    const double fits = std::min(across, down);
    if (fits >= 1)
        return 1;
    return std::max(0.25, std::floor(fits * 100) / 100);
}

QPoint PlaceInside(QSize frameSize, QPoint centre, QRect area)
{
    const QPoint centred(centre.x() - frameSize.width() / 2, centre.y() - frameSize.height() / 2);
    // The right and bottom edges first: where the frame is larger than the
    // area, the title bar and the left edge are what stays on the screen.
    const int x =
        std::max(area.left(), std::min(centred.x(), area.right() + 1 - frameSize.width()));
    const int y =
        std::max(area.top(), std::min(centred.y(), area.bottom() + 1 - frameSize.height()));
    return {x, y};
}

void FitLayoutToScreen(QSize largestTwips)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    SetLayoutScale(1);
    SetLayoutScale(FittingScale(TwipSize(largestTwips.width(), largestTwips.height()), kFrameGuess,
                                screen->availableGeometry().size()));
}

void PlaceFrameAt(QWidget* window, QPoint frameTopLeft)
{
    // The centre of a frame of this window's size standing there: placed
    // by its centre, its top-left lands exactly on frameTopLeft.
    const QSize frameSize = window->size().grownBy(FrameMargins(window));
    PlaceOnScreen(window, frameTopLeft + QPoint(frameSize.width() / 2, frameSize.height() / 2));
}

void PlaceOnScreen(QWidget* window, QPoint centre)
{
    ScreenKeeper* keeper = nullptr;
    for (QObject* child : window->children()) {
        if (auto* found = dynamic_cast<ScreenKeeper*>(child))
            keeper = found;
    }
    if (keeper)
        keeper->SetCentre(centre);
    else
        keeper = new ScreenKeeper(window, centre);
    keeper->Place();
}

} // namespace tallyfold
