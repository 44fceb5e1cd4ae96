// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Sounds.h"

#include <QApplication>

namespace tallyfold {

namespace {

// Keeps the current Sounds object in a function-local pointer that starts at a static default.
// SetInstance swaps the pointer and Instance follows it on each call, so a replacement must stay
// alive while it is set.
Sounds& Defaults()
{
    static Sounds defaults;
    return defaults;
}

// Returns the pointer by reference so that SetInstance can assign to it.
Sounds*& Current()
{
    static Sounds* current = &Defaults();
    return current;
}

} // namespace

QString SoundEventId(int type)
{
    switch (type) {
    case 16:
        return QStringLiteral("dialog-error");
    case 32:
        return QStringLiteral("dialog-question");
    case 48:
        return QStringLiteral("dialog-warning");
    case 64:
        return QStringLiteral("dialog-information");
    default:
        return {};
    }
}

void Sounds::Beep()
{
    QApplication::beep();
}

Sounds& Sounds::Instance()
{
    return *Current();
}

void Sounds::SetInstance(Sounds* sounds)
{
    Current() = sounds ? sounds : &Defaults();
}

} // namespace tallyfold
