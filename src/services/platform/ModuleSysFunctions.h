// SPDX-License-Identifier: GPL-3.0-or-later
// SetOwnPriority: the scheduling priority of the program's own process.
#pragma once

namespace tallyfold {

enum class ProcessPriority
{
    Normal,
    High
};

// Sets the priority; a refusal (no privilege) is ignored.
void SetOwnPriority(ProcessPriority priority);

} // namespace tallyfold
