#include "windows/Sounds.h"

#include <QApplication>

namespace tallyfold {

namespace {

Sounds& Defaults()
{
    static Sounds defaults;
    return defaults;
}

Sounds*& Current()
{
    static Sounds* current = &Defaults();
    return current;
}

} // namespace

void Sounds::MessageBeep(int /*type*/)
{
    // The desktop's themed sounds would need a sound library; the bell is
    // what every desktop has.
    QApplication::beep();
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
