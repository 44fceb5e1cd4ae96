// SPDX-License-Identifier: GPL-3.0-or-later
// What the window manager may offer on our windows' frames.
#pragma once

class QWidget;

namespace tallyfold {

// Our windows have a fixed place and size: the window manager is asked to
// offer neither moving, nor resizing, nor minimising or maximising, and
// closing only where closable. Qt's own hints always allow moving. Call it
// before each show; it creates the native window.
void FixWindowFrame(QWidget* window, bool closable);

} // namespace tallyfold
