// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Terminal.h"

#include <unistd.h>

namespace tallyfold::cli {

bool ErrorsGoToTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void WriteText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace tallyfold::cli
