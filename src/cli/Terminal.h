// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal the command-line program writes to.
#pragma once

#include <QString>
#include <cstdio>

namespace tallyfold::cli {

// Whether stderr is an interactive terminal: the progress line is drawn only
// there (and takes the "\r" and "\x1b[K" it redraws itself with).
bool ErrorsGoToTerminal();

// Whether that terminal takes escape sequences: not with TERM=dumb (an
// editor's shell buffer, a serial console), which shows them as text.
bool TerminalTakesEscapes();

// Writes text to stdout or stderr in the encoding the reader expects, and
// flushes it. The first failure to write to stdout is kept: see
// StdoutWriteError.
void WriteText(std::FILE* stream, const QString& text);

// Flushes stream; on stdout a failure (of the flush, or of the write before
// it when written is false) is kept unless one was. Clear errno before the
// write: the failure's number is read from it.
void FlushAndKeepFailure(std::FILE* stream, bool written);

// The error number of the first failed write to stdout, or 0.
int StdoutWriteError();

} // namespace tallyfold::cli
