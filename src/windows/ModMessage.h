// SPDX-License-Identifier: GPL-3.0-or-later
// ShowMessage: every message and question the program puts to the user.
#pragma once

#include <QString>

namespace tallyfold {

inline constexpr int kSettlingPumps = 300001;
// The pause never lasts longer, however slow one pump is (under wine each is
// a round trip to its server, and 300,001 of them took 40 s).
inline constexpr int kSettlingMs = 300;

// Shows text in the message box over the active window, under title ("not"
// for the caption of the style's kind), with the buttons, focus and sound of
// the style code; returns the pressed button, 1 to 4.
int ShowMessage(const QString& text, int code, const QString& title);

} // namespace tallyfold
