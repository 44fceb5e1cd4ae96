// SPDX-License-Identifier: GPL-3.0-or-later
// What the window manager may offer on our windows' frames.
#pragma once

#include <QMargins>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace tallyfold {

// Our windows have a fixed place and size: the window manager is asked to
// offer neither moving, nor resizing, nor minimising or maximising, and
// closing only where closable. Qt's own hints always allow moving. Call it
// before each show; it creates the native window.
// A dialog (Qt::Dialog) is kept off the taskbar.
void FixWindowFrame(QWidget* window, bool closable);

// The frame of another running instance's main window, a top-level window
// of the same program (the same window class) that no other window owns, in
// window's coordinates; the one furthest down and right of several.
std::optional<QRect> OtherInstanceFrame(QWidget* window);

// The margins of window's frame as the window system draws it, where Qt's
// own idea of them cannot be trusted (Windows: Qt keeps the margins of the
// style the window was made with, not those FixWindowFrame gave it); none
// where Qt's frameGeometry() is right, or before the native window exists.
std::optional<QMargins> SystemFrameMargins(const QWidget* window);

// Calls then once when window's native window is destroyed outright by
// another program (X11: a client destroys it, with no close request, so Qt
// sends no close event). Windows lets no other program destroy a window of
// ours: nothing is watched there. Lasts as long as window.
void WhenDestroyedOutright(QWidget* window, std::function<void()> then);

} // namespace tallyfold
