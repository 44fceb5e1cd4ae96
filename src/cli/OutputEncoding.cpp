// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputEncoding.h"

#include <array>

namespace tallyfold::cli {

namespace {

// The names C libraries give plain ASCII (glibc, musl, the BSDs, Solaris).
bool IsPlainAscii(const QByteArray& codeset)
{
    static constexpr std::array<const char*, 6> kNames{
        "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ASCII", "US-ASCII", "646", "ISO646-US"};
    for (const char* name : kNames)
        if (codeset.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    // An empty name counts as ASCII too, so OutputCharset answers UTF-8 for it.
    return codeset.isEmpty();
}

} // namespace

QByteArray OutputCharset(const QByteArray& codeset)
{
    if (IsPlainAscii(codeset))
        return "UTF-8";
    // Any other name is returned unchanged, without a check that a converter for it exists.
    return codeset;
}

WindowsOutput ChooseWindowsOutput(bool streamIsConsole, unsigned consoleOutputCodePage,
                                  unsigned ansiCodePage)
{
    if (streamIsConsole)
        return {true, 0};
    // With the console's output page at 866, a pipe gets 866 whatever the ANSI page is; with 0 and
    // an ANSI page of 1251 it gets 1251.
    return {false, consoleOutputCodePage != 0 ? consoleOutputCodePage : ansiCodePage};
}

} // namespace tallyfold::cli
