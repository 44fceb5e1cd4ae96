// SPDX-License-Identifier: GPL-3.0-or-later
// The second phase of a run: the files copied or moved one by one.
#pragma once

#include "core/AppState.h"
#include "core/RunHost.h"
#include "core/RunPrepare.h"

namespace tallyfold {

// Copies (or moves) each job's source to its numbered target, in order,
// telling the events of each file with the step of state's PercentTable and
// BarTable, and records each job's outcome. The user's word to stop is
// asked between files: the file in progress is always finished. Returns
// false when the run was stopped so; what arrived is durable either way.
bool TransferFiles(const AppState& state, const RunHost& host, PreparedRun& run);

} // namespace tallyfold
