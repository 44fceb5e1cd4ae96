// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds the windows make, behind one replaceable object so that tests
// can hear which sound came out.
#pragma once

#include <QString>

namespace tallyfold {

// The freedesktop sound of a message type: "dialog-error" for 16,
// "dialog-question" 32, "dialog-warning" 48, "dialog-information" 64; empty
// for any other type (the plain bell).
QString SoundEventId(int type);

class Sounds
{
public:
    virtual ~Sounds() = default;

    // The system message sound of a type (16 error, 32 question, 48 warning,
    // 64 information; any other type the default sound): the desktop's sound
    // for it where the sound library is present, else the bell.
    virtual void MessageBeep(int type);

    // The system's default beep.
    virtual void Beep();

    static Sounds& Instance();
    // Replaces the instance; nullptr restores the default. Not owned.
    static void SetInstance(Sounds* sounds);
};

} // namespace tallyfold
