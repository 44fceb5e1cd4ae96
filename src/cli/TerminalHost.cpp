// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalHost.h"

#include "cli/Terminal.h"
#include "services/platform/FailureReason.h"
#include "services/platform/LastErrno.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold::cli {

namespace {

// Shows a run on the terminal: a progress line redrawn in place on stderr, and messages as text on
// either stream. Bar width, percent text and current file are stored as they come, and Redraw
// composes the line from them. Captions and messages first close an open line through
// EndProgressLine. Write failures on stdout are gathered in one process-wide number, which
// FinishOutput turns into the exit code at the end.
constexpr int kBarColumns = 30;
constexpr int kBarPixels = 500;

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
    if ((!flushed || !written) && stream == stdout && FirstStdoutError() == 0)
        FirstStdoutError() = LastErrno();
}

int StdoutWriteError()
{
    return FirstStdoutError();
}

int FinishOutput(int exitCode)
{
    // The final flush may be what fails, and its error number is read from errno, so an older
    // value is cleared first.
    errno = 0;
    FlushAndKeepFailure(stdout, true);
    if (StdoutWriteError() == 0)
        return exitCode;
    PrintError(u"ошибка записи: "_s + FailureReason(StdoutWriteError()));
    // Lost output turns success into 1, while an exit code that already tells of a failure is
    // passed on.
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

TerminalHost::TerminalHost(int fileCount)
    : interactive_(ErrorsGoToTerminal()), escapes_(interactive_ && TerminalTakesEscapes()),
      fileCount_(fileCount)
{}

void TerminalHost::setProiWidth(int pixels)
{
    barPixels_ = pixels;
    Redraw();
}

void TerminalHost::setProlCaption(const QString& caption)
{
    if (!interactive_)
        return;
    EndProgressLine();
    WriteText(stderr, caption + u'\n');
}

void TerminalHost::setProtText(const QString& text)
{
    percent_ = text;
}

void TerminalHost::fileStarting(int number, const QString& target)
{
    number_ = number;
    target_ = target;
    Redraw();
}

void TerminalHost::Redraw()
{
    if (!interactive_ || number_ == 0)
        return;
    // Whole columns, rounded down: 250 of 500 pixels fill 15 of 30. The width has to stay within 0
    // to kBarPixels, or one of the two counts below goes negative.
    const int filled = barPixels_ * kBarColumns / kBarPixels;
    const QString bar = QString(filled, u'#') + QString(kBarColumns - filled, u' ');
    const QString line = u"["_s + bar + u"] "_s + percent_.rightJustified(4) + u' ' +
                         QString::number(number_) + u'/' + QString::number(fileCount_) + u' ' +
                         target_;
    // The end of a longer line before is cleared: by an escape sequence, or
    // on a terminal without them by spaces.
    const QString clear =
        escapes_ ? u"\x1b[K"_s : QString(std::max<qsizetype>(0, lineLength_ - line.size()), u' ');
    WriteText(stderr, u'\r' + line + clear);
    // The length without the padding: after a line of 60 characters, one of 52 gets 8 spaces, and
    // the next is measured against 52.
    lineLength_ = line.size();
    lineOpen_ = true;
}

void TerminalHost::EndProgressLine()
{
    if (lineOpen_)
        WriteText(stderr, u"\n"_s);
    lineOpen_ = false;
    lineLength_ = 0;
}

int TerminalHost::ShowMessage(const QString& text, int style, const QString& /*title*/)
{
    EndProgressLine();
    if (style != 97) {
        PrintError(text);
        return 1;
    }
    QString plain = text;
    plain.replace(u"\r\n"_s, u"\n"_s);
    PrintOutput(plain);
    return 1;
}

} // namespace tallyfold::cli
