// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace tallyfold {

namespace {

// The Motif hints, as window managers read them: flags, functions,
// decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorBorder = 1u << 1;
constexpr std::uint32_t kDecorTitle = 1u << 3;
constexpr std::uint32_t kDecorMenu = 1u << 4;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_connection_t* Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

PropertyReply Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                       xcb_atom_t type, std::uint32_t longs)
{
    return PropertyReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, longs), nullptr));
}

// A property's bytes as the server holds them: what another client wrote,
// so only its length is trusted.
QByteArray PropertyBytes(const xcb_get_property_reply_t* reply)
{
    if (!reply)
        return {};
    const int length = xcb_get_property_value_length(reply);
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
}

std::vector<xcb_window_t> Windows(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW)
        return {};
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    return {first, first + xcb_get_property_value_length(reply) / 4};
}

// The top-level client windows: the window manager's list, else (without
// one) the root's children.
std::vector<xcb_window_t> ClientWindows(xcb_connection_t* connection, xcb_window_t root)
{
    static const xcb_atom_t clientList = Atom(connection, "_NET_CLIENT_LIST");
    if (clientList != XCB_ATOM_NONE) {
        const PropertyReply listed =
            Property(connection, root, clientList, XCB_ATOM_WINDOW, 1u << 16);
        if (std::vector<xcb_window_t> windows = Windows(listed.get()); !windows.empty())
            return windows;
    }
    std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

// The window's frame on the root, in the server's pixels.
std::optional<QRect> FrameOnRoot(xcb_connection_t* connection, xcb_window_t root,
                                 xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> origin(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    static const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const PropertyReply margins = extents == XCB_ATOM_NONE
                                      ? nullptr
                                      : Property(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    if (margins && margins->format == 32 && xcb_get_property_value_length(margins.get()) == 16) {
        const auto* side = static_cast<const std::uint32_t*>(xcb_get_property_value(margins.get()));
        // left, right, top, bottom; a frame wider than the screen is nobody's.
        if (side[0] < 4096 && side[1] < 4096 && side[2] < 4096 && side[3] < 4096)
            frame.adjust(-int(side[0]), -int(side[2]), int(side[1]), int(side[3]));
    }
    return frame;
}

} // namespace

std::optional<QRect> OtherInstanceFrame(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return std::nullopt;
    const auto own = static_cast<xcb_window_t>(window->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;
    const QByteArray ownClass =
        PropertyBytes(Property(connection, own, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256).get());
    if (ownClass.isEmpty())
        return std::nullopt;
    std::optional<QRect> found;
    for (const xcb_window_t other : ClientWindows(connection, screen->root)) {
        if (other == own)
            continue;
        const QByteArray otherClass = PropertyBytes(
            Property(connection, other, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256).get());
        if (otherClass != ownClass)
            continue;
        const PropertyReply owner =
            Property(connection, other, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        if (!Windows(owner.get()).empty())
            continue; // one of its modal windows
        const std::optional<QRect> frame = FrameOnRoot(connection, screen->root, other);
        if (frame && (!found || frame->x() + frame->y() > found->x() + found->y()))
            found = frame;
    }
    if (!found)
        return std::nullopt;
    // The server's pixels into the window's.
    const qreal ratio = window->devicePixelRatioF();
    return QRect(QPoint(qRound(found->x() / ratio), qRound(found->y() / ratio)),
                 QSize(qRound(found->width() / ratio), qRound(found->height() / ratio)));
}

namespace {

// Qt's xcb plugin handles no DestroyNotify of its own windows: the widget
// would go on as if shown, and the program without a window.
class DestroyWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    DestroyWatch(QWidget* window, std::function<void()> then)
        : QObject(window), window_(window), then_(std::move(then))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override
    {
        if (type != "xcb_generic_event_t" || !then_ || !window_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        // Qt forgets a window it destroys itself before the notice comes,
        // and a window it made anew has another id.
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (window_->internalWinId() == 0 || destroyed->window != window_->internalWinId())
            return false;
        std::exchange(then_, nullptr)();
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> then_;
};

} // namespace

void WhenDestroyedOutright(QWidget* window, std::function<void()> then)
{
    if (Connection())
        new DestroyWatch(window, std::move(then)); // a child of window
}

std::optional<QMargins> SystemFrameMargins(const QWidget* /*window*/)
{
    return std::nullopt; // Qt reads _NET_FRAME_EXTENTS
}

void FixWindowFrame(QWidget* window, bool closable)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return; // offscreen, Wayland: nothing of ours to say
    // One round trip to the server for the program, not one per window shown.
    static const xcb_atom_t hints = Atom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE)
        return;
    const std::array<std::uint32_t, 5> value = {
        kHintsFunctions | kHintsDecorations,
        closable ? kFunctionClose : 0u,
        kDecorBorder | kDecorTitle | (closable ? kDecorMenu : 0u),
        0,
        0,
    };
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, hints, hints, 32, value.size(),
                        value.data());
    // Set before the window is mapped, the state is the window manager's to
    // read; Qt keeps the atoms it does not manage itself.
    static const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (window->windowType() == Qt::Dialog && !window->isVisible() && state != XCB_ATOM_NONE &&
        skipTaskbar != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                            &skipTaskbar);
    xcb_flush(connection);
}

} // namespace tallyfold
