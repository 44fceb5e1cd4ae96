// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalHost.h"

#include "cli/Output.h"
#include "cli/Terminal.h"
#include "core/RunTexts.h"

using namespace Qt::StringLiterals;

namespace tallyfold::cli {

TerminalHost::TerminalHost()
    : interactive_(ErrorsGoToTerminal()), line_(interactive_ && TerminalTakesEscapes())
{}

void TerminalHost::Started(int fileCount, Transfer transfer)
{
    fileCount_ = fileCount;
    Caption(texts::TransferCaption(transfer));
}

void TerminalHost::FileStarting(int number, const QString& target)
{
    number_ = number;
    target_ = target;
    Redraw();
}

void TerminalHost::FileDone(int /*number*/, ProgressStep step)
{
    percent_ = step.percent;
    Redraw();
}

void TerminalHost::PlaylistStarting()
{
    Caption(texts::PlaylistCaption());
}

void TerminalHost::Tell(Severity severity, const QString& text)
{
    EndProgressLine();
    if (severity != Severity::Information) {
        PrintError(text);
        return;
    }
    QString plain = text;
    plain.replace(u"\r\n"_s, u"\n"_s);
    PrintOutput(plain);
}

void TerminalHost::Ended(const RunSummary& /*summary*/)
{
    // The summary is the last message's and the exit status's to give.
    EndProgressLine();
}

void TerminalHost::Caption(const QString& caption)
{
    if (!interactive_)
        return;
    EndProgressLine();
    WriteText(stderr, caption + u'\n');
}

void TerminalHost::Redraw()
{
    if (interactive_ && number_ > 0)
        WriteText(stderr, line_.Redraw(ProgressText(percent_, number_, fileCount_, target_)));
}

void TerminalHost::EndProgressLine()
{
    if (const QString end = line_.End(); !end.isEmpty())
        WriteText(stderr, end);
}

} // namespace tallyfold::cli
