// SPDX-License-Identifier: GPL-3.0-or-later
// The run's event pump on the Qt event loop.
#pragma once

#include "core/EventPump.h"

namespace tallyfold {

class QtEventPump final : public EventPump
{
public:
    void PumpEvents() override;
};

} // namespace tallyfold
