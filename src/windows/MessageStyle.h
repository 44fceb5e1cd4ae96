// SPDX-License-Identifier: GPL-3.0-or-later
// What a style code makes of the message box: caption, buttons, focus, sound.
#pragma once

#include <QString>
#include <array>

namespace tallyfold {

// 0 when b is 0, otherwise (a mod b) / b.
float FractionOf(int a, int b);

// 0 when b is 0, otherwise a mod b.
short RemainderOf(int a, int b);

struct MessageStyle
{
    QString defaultTitle;            // the caption for the title "not"
    std::array<QString, 4> captions; // Mbutt1..Mbutt4
    std::array<bool, 4> shown{};     // which buttons are visible
    int focusRule = -1;              // 0..3 for a named button, -1: first visible
    int soundType = 0;               // MessageBeep type, 0 for none

    // The button that ends up with the focus (0..3).
    int focusedButton() const;
};

MessageStyle StyleFor(int code);

} // namespace tallyfold
