// The sounds the windows make, behind one replaceable object so that tests
// can hear which sound came out.
#pragma once

namespace tallyfold {

class Sounds
{
public:
    virtual ~Sounds() = default;

    // The system message sound of a type (16 error, 32 question, 48 warning,
    // 64 information; any other type the default sound).
    virtual void MessageBeep(int type);

    // The system's default beep.
    virtual void Beep();

    static Sounds& Instance();
    // Replaces the instance; nullptr restores the default. Not owned.
    static void SetInstance(Sounds* sounds);
};

} // namespace tallyfold
