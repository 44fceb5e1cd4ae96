// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <set>
#include <windows.h>

namespace tallyfold {

namespace {

// Dragging the title bar, the system menu's Move and Size, and the keys that
// minimise or maximise all arrive as WM_SYSCOMMAND: the fixed windows refuse
// them.
class FixedFrameFilter final : public QAbstractNativeEventFilter
{
public:
    // Runs for each native message Qt receives, so the cheap tests come first. Returning true ends
    // the message here; false lets Qt and the window handle it as usual.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        // Only under this type name is message a MSG pointer; the cast below depends on it.
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_SYSCOMMAND || !windows.count(msg->hwnd))
            return false;
        // Windows uses the low four bits of wParam itself: a title bar drag can arrive as 0xF012,
        // which the mask turns into 0xF010, SC_MOVE. Without the mask such a drag would get
        // through.
        switch (msg->wParam & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
            *result = 0;
            return true;
        default:
            return false;
        }
    }

    // Handles of the fixed windows: FixWindowFrame adds them, and the window's destroyed signal
    // takes them out.
    std::set<HWND> windows;
};

// Makes and installs the one filter on the first call, so the application object must exist by
// then.
FixedFrameFilter& Filter()
{
    static FixedFrameFilter* filter = [] {
        auto* made = new FixedFrameFilter; // lives as long as the application
        QCoreApplication::instance()->installNativeEventFilter(made);
        return made;
    }();
    return *filter;
}

// The file name of the program behind a window, upper-cased: "TALLYFOLD.EXE".
QString ProgramOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle)
        return {};
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(handle, 0, path, &length) != 0;
    CloseHandle(handle);
    if (!named)
        return {};
    const QString full = QString::fromWCharArray(path, int(length));
    // Without a backslash lastIndexOf gives -1, and mid(0) keeps the whole text.
    return full.mid(full.lastIndexOf(u'\\') + 1).toUpper();
}

// The window system's pixels into the window's.
QRect FromDevice(const QRect& rect, qreal ratio)
{
    return QRect(QPoint(qRound(rect.x() / ratio), qRound(rect.y() / ratio)),
                 QSize(qRound(rect.width() / ratio), qRound(rect.height() / ratio)));
}

struct Search
{
    HWND own;
    QString program;
    std::optional<QRect> found;
};

// Returns TRUE on every path, since FALSE would end EnumWindows before all windows were compared.
BOOL CALLBACK Visit(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    if (window == search->own || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    if (ProgramOf(window) != search->program)
        return TRUE;
    RECT place;
    if (!GetWindowRect(window, &place))
        return TRUE;
    // A RECT's right and bottom lie just outside the window, while QRect's corner points are
    // inside it, hence the - 1.
    const QRect frame(QPoint(place.left, place.top), QPoint(place.right - 1, place.bottom - 1));
    // Keeps the frame furthest right and down by x + y: one at (130, 130), sum 260, replaces one
    // at (100, 100), sum 200. On a tie the first found stays.
    if (!search->found || frame.x() + frame.y() > search->found->x() + search->found->y())
        search->found = frame;
    return TRUE;
}

} // namespace

std::optional<QRect> OtherInstanceFrame(QWidget* window)
{
    Search search{reinterpret_cast<HWND>(window->winId()), {}, std::nullopt};
    search.program = ProgramOf(search.own);
    // An empty name would match every window whose program cannot be read either.
    if (search.program.isEmpty())
        return std::nullopt;
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return std::nullopt;
    return FromDevice(*search.found, window->devicePixelRatioF());
}

std::optional<QMargins> SystemFrameMargins(const QWidget* window)
{
    // internalWinId() makes no native window, unlike winId(); before there is one the answer is
    // nullopt.
    const auto hwnd = reinterpret_cast<HWND>(window->internalWinId());
    RECT frame;
    RECT client;
    POINT origin{0, 0};
    if (!hwnd || !GetWindowRect(hwnd, &frame) || !GetClientRect(hwnd, &client) ||
        !ClientToScreen(hwnd, &origin))
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    const QRect outer = FromDevice(
        QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1)), ratio);
    const QRect inner = FromDevice(QRect(origin.x, origin.y, client.right, client.bottom), ratio);
    // With the outer left edge at 100 and the inner one at 108, the left margin is 8.
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void WhenDestroyedOutright(QWidget* /*window*/, std::function<void()> /*then*/)
{
    // DestroyWindow works only on the thread that made the window.
}

void FixWindowFrame(QWidget* window, bool closable)
{
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    style &= ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME);
    if (!closable)
        style &= ~WS_SYSMENU;
    SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    // Without this the window keeps the frame of its old style.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     SWP_NOOWNERZORDER);
    if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
        // Close is not in the list, so it stays in the system menu.
        for (const UINT command : {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
            DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    Filter().windows.insert(hwnd);
    // The handle is captured by value, as the widget is already going when this runs. It must
    // leave the set because Windows may give the same value to a later window.
    QObject::connect(window, &QObject::destroyed, [hwnd] { Filter().windows.erase(hwnd); });
}

} // namespace tallyfold
