// SPDX-License-Identifier: GPL-3.0-or-later
// Messenger: how the program puts a message or a question to the user.
#pragma once

#include <QString>

namespace tallyfold {

class Messenger
{
public:
    virtual ~Messenger() = default;

    // Shows text under title ("not" asks for the style's own caption) with
    // the buttons of style, and returns the pressed button's index, 1 to 4.
    virtual int ShowMessage(const QString& text, int style, const QString& title) = 0;
};

} // namespace tallyfold
