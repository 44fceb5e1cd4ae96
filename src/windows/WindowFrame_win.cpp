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
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_SYSCOMMAND || !windows.count(msg->hwnd))
            return false;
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

    std::set<HWND> windows;
};

FixedFrameFilter& Filter()
{
    static FixedFrameFilter* filter = [] {
        auto* made = new FixedFrameFilter; // lives as long as the application
        QCoreApplication::instance()->installNativeEventFilter(made);
        return made;
    }();
    return *filter;
}

} // namespace

void FixWindowFrame(QWidget* window, bool closable)
{
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    style &= ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME);
    if (!closable)
        style &= ~WS_SYSMENU;
    SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
        for (const UINT command : {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
            DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    Filter().windows.insert(hwnd);
    QObject::connect(window, &QObject::destroyed, [hwnd] { Filter().windows.erase(hwnd); });
}

} // namespace tallyfold
