// SPDX-License-Identifier: GPL-3.0-or-later
// RunHost: whom a run reports to, whose events it lets run and whom it asks.
#pragma once

#include "core/EventPump.h"
#include "core/RunEvents.h"
#include "core/RunQuestions.h"

namespace tallyfold {

struct RunHost
{
    RunEvents& events;
    EventPump& pump;
    RunQuestions& questions;
};

} // namespace tallyfold
