// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Terminal.h"

#include <cerrno>
#include <unistd.h>

namespace tallyfold::cli {

bool ErrorsGoToTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

bool TerminalTakesEscapes()
{
    return qgetenv("TERM") != "dumb";
}

void WriteText(std::FILE* stream, const QString& text)
{
    errno = 0;
    const bool written = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
    if ((std::fflush(stream) != 0 || !written) && stream == stdout && StdoutWriteError() == 0)
        StdoutWriteError() = errno != 0 ? errno : EIO;
}

} // namespace tallyfold::cli
