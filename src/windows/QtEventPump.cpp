// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/QtEventPump.h"

#include <QCoreApplication>

namespace tallyfold {

// Handles the Qt events already pending, without waiting for more.
void QtEventPump::PumpEvents()
{
    QCoreApplication::processEvents();
}

} // namespace tallyfold
