// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Output.h"

#include "cli/Terminal.h"
#include "services/platform/FailureReason.h"
#include "services/platform/LastErrno.h"

#include <QStringList>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold::cli {

namespace {

// Writes the program's text to stdout and stderr and remembers the error of the first stdout write
// that failed, 0 meaning none. FlushAndKeepFailure records it, and FinishOutput, which has to come
// after all other output, turns it into the exit status.
int& FirstStdoutError()
{
    static int error = 0;
    return error;
}

} // namespace

void PrintOutput(const QString& text)
{
    WriteText(stdout, text + u'\n');
}

void FlushAndKeepFailure(std::FILE* stream, bool written)
{
    const bool flushed = std::fflush(stream) == 0;
    // A write can fail although the flush after it succeeds, so both results count. Later errors
    // don't replace the first, and those on stderr are not kept.
    if ((!flushed || !written) && stream == stdout && FirstStdoutError() == 0)
        FirstStdoutError() = LastErrno();
}

int StdoutWriteError()
{
    return FirstStdoutError();
}

int FinishOutput(int exitCode)
{
    // Clears what earlier calls left in errno, so that it can't pass for the reason of a failed
    // flush.
    errno = 0;
    FlushAndKeepFailure(stdout, true);
    if (StdoutWriteError() == 0)
        return exitCode;
    PrintError(u"ошибка записи: "_s + FailureReason(StdoutWriteError()));
    // A code that already tells of a failure is kept: 0 becomes 1, but 3 stays 3.
    return exitCode == 0 ? 1 : exitCode;
}

void PrintError(const QString& text)
{
    QString lines = text;
    lines.replace(u"\r\n"_s, u"\n"_s);
    QString out;
    for (const QString& line : lines.split(u'\n'))
        out += u"tallyfold-cli: "_s + line + u'\n';
    WriteText(stderr, out);
}

} // namespace tallyfold::cli
