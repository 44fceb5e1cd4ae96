// SPDX-License-Identifier: GPL-3.0-or-later
// EventPump: lets pending events run while a long job works on the one thread.
#pragma once

namespace tallyfold {

class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void PumpEvents() = 0;
};

} // namespace tallyfold
