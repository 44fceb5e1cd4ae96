// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line program prints, and the exit status a failed write
// to stdout makes.
#pragma once

#include <QString>

namespace tallyfold::cli {

// Prints text and a line end to stdout.
void PrintOutput(const QString& text);

// Prints text to stderr, each line (CR LF or LF) starting with
// "tallyfold-cli: ", as a terminal tool's errors do.
void PrintError(const QString& text);

// The exit status once everything is written: a write to stdout that failed
// (a full disk, a closed pipe) is reported on stderr, as coreutils do, and
// turns a success into 1.
int FinishOutput(int exitCode);

} // namespace tallyfold::cli
