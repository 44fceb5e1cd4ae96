// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputEncoding.h"
#include "cli/Terminal.h"

#include <cerrno>
#include <windows.h>

namespace tallyfold::cli {

namespace {

HANDLE HandleOf(std::FILE* stream)
{
    return ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// Text in a code page, a character it lacks as '?' rather than a look-alike
// (best fit would make a "ё" an "e"). Code pages that take no flags (UTF-8
// among them) are asked again without; one that is not there gets UTF-8.
QByteArray InCodePage(const QString& text, UINT codePage)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = int(text.size());
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int size = ::WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, nullptr);
    if (size == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        size = ::WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, nullptr);
    }
    if (size <= 0)
        return text.toUtf8();
    QByteArray bytes(size, Qt::Uninitialized);
    ::WideCharToMultiByte(codePage, flags, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

bool ErrorsGoToTerminal()
{
    return IsConsole(HandleOf(stderr));
}

bool TerminalTakesEscapes()
{
    // Consoles before Windows 10 refuse escape sequences, and some take the
    // mode yet show "\x1b[K" as text (wine's): a probe that moves the cursor
    // was shown, and is blanked again. Those get the line cleared by spaces.
    static const bool takes = [] {
        const HANDLE console = HandleOf(stderr);
        DWORD mode = 0;
        if (!::GetConsoleMode(console, &mode))
            return false;
        if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
            !::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
            return false;
        CONSOLE_SCREEN_BUFFER_INFO before{};
        CONSOLE_SCREEN_BUFFER_INFO after{};
        DWORD done = 0;
        if (!::GetConsoleScreenBufferInfo(console, &before) ||
            !::WriteConsoleW(console, L"\x1b[K", 3, &done, nullptr) ||
            !::GetConsoleScreenBufferInfo(console, &after))
            return false;
        const COORD at = before.dwCursorPosition;
        if (after.dwCursorPosition.X == at.X && after.dwCursorPosition.Y == at.Y)
            return true;
        ::FillConsoleOutputCharacterW(console, L' ', 3, at, &done);
        ::SetConsoleCursorPosition(console, at);
        return false;
    }();
    return takes;
}

void WriteText(std::FILE* stream, const QString& text)
{
    const HANDLE handle = HandleOf(stream);
    const WindowsOutput output =
        ChooseWindowsOutput(IsConsole(handle), ::GetConsoleOutputCP(), ::GetACP());
    if (output.console) {
        std::fflush(stream);
        DWORD written = 0;
        ::WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = InCodePage(text, output.codePage);
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    FlushAndKeepFailure(stream, written);
}

} // namespace tallyfold::cli
