// SPDX-License-Identifier: GPL-3.0-or-later
// RunBook and TotalSourceSize: carrying out one book.
#pragma once

#include "core/AppState.h"
#include "core/EventPump.h"
#include "core/Messenger.h"
#include "core/ProgressView.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tallyfold {

struct RunHost
{
    ProgressView& view;
    Messenger& messenger;
    EventPump& pump;
};

struct RunSummary
{
    enum Outcome
    {
        Stopped,    // before anything was touched: space, an unreadable source
        AllArrived, // every file is in the book folder
        SomeFailed, // the completion message named the failures
    };
    Outcome outcome = Stopped;
    int arrived = 0;
    int failed = 0;
};

// The sum of the sizes of the first FileCount source files; nullopt with the
// path of the first one that cannot be measured (gone, or no regular file).
struct SourceSize
{
    std::optional<std::int64_t> bytes;
    QString unreadablePath;
};
SourceSize TotalSourceSize(const AppState& state);

// Copies (or, with DeleteSource, moves) every source file into the book
// folder under its numbered name, shows the progress, removes an emptied
// source folder after moving, writes the playlist and reports the end.
RunSummary RunBook(AppState& state, const RunHost& host, const QString& bookName,
                   const QString& digitCount, const QString& extension);

} // namespace tallyfold
