// SPDX-License-Identifier: GPL-3.0-or-later
// The last phase of a run: what follows the files, and the word that ends it.
#pragma once

#include "core/AppState.h"
#include "core/RunHost.h"
#include "core/RunPrepare.h"

namespace tallyfold {

// Ends a run whose every file was tried: after a move the emptied discs and
// source folder go, the playlist lists what arrived, the plan file goes once
// the playlist is written and every file arrived (without it a rerun can
// still finish them), and the completion message says how it went.
RunSummary FinishRun(const AppState& state, const RunHost& host, PreparedRun& run,
                     const QString& bookName);

// Ends a run stopped between files: what arrived is said, nothing more is
// written, and the plan file stays for a later run to finish the book.
RunSummary EndInterrupted(const RunHost& host, const PreparedRun& run);

} // namespace tallyfold
