// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Terminal.h"

#include <cerrno>
#include <windows.h>

namespace tallyfold::cli {

namespace {

HANDLE ConsoleOf(std::FILE* stream)
{
    const HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

bool ErrorsGoToTerminal()
{
    const HANDLE console = ConsoleOf(stderr);
    if (console == nullptr)
        return false;
    // The progress line clears its end with an escape sequence.
    DWORD mode = 0;
    ::GetConsoleMode(console, &mode);
    return ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool TerminalTakesEscapes()
{
    return true; // ErrorsGoToTerminal turned them on
}

void WriteText(std::FILE* stream, const QString& text)
{
    // A console shows every character whatever its code page; a file or a
    // pipe gets UTF-8.
    if (const HANDLE console = ConsoleOf(stream)) {
        std::fflush(stream);
        DWORD written = 0;
        ::WriteConsoleW(console, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    FlushAndKeepFailure(stream, written);
}

} // namespace tallyfold::cli
