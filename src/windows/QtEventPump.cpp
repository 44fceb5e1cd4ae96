#include "windows/QtEventPump.h"

#include <QCoreApplication>

namespace tallyfold {

void QtEventPump::PumpEvents()
{
    QCoreApplication::processEvents();
}

} // namespace tallyfold
