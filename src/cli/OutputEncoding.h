// SPDX-License-Identifier: GPL-3.0-or-later
// Which charset, or Windows code page, the command-line program writes in.
#pragma once

#include <QByteArray>

namespace tallyfold::cli {

// The charset to write in under a locale whose charset (nl_langinfo(CODESET))
// is codeset. Plain ASCII is what a locale that is not set or not installed
// gives (LANG=C, POSIX, an empty environment, xx_YY.UTF-8 without its files):
// every Russian letter would be '?', so UTF-8 it is, as Python and systemd
// do. A real 8-bit charset (KOI8-R, CP1251, ISO-8859-5) is kept.
QByteArray OutputCharset(const QByteArray& codeset);

// How text reaches a Windows stream.
struct WindowsOutput
{
    bool console = false;  // as UTF-16 through WriteConsoleW, whatever the code page
    unsigned codePage = 0; // otherwise the bytes' code page
};

// A console gets every character; a pipe or a file the output code page of
// the console the program is attached to (0: none), as `more` and `type`
// there read it, else the ANSI code page (CP1251 on a Russian system).
WindowsOutput ChooseWindowsOutput(bool streamIsConsole, unsigned consoleOutputCodePage,
                                  unsigned ansiCodePage);

} // namespace tallyfold::cli
