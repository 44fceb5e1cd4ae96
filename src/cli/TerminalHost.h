// SPDX-License-Identifier: GPL-3.0-or-later
// The run's window, messages and event pump for a terminal.
#pragma once

#include "core/EventPump.h"
#include "core/Messenger.h"
#include "core/ProgressView.h"

#include <cstdio>

namespace tallyfold::cli {

// Prints text and a line end to stdout.
void PrintOutput(const QString& text);

// Prints text to stderr, each line (CR LF or LF) starting with
// "tallyfold-cli: ", as a terminal tool's errors do.
void PrintError(const QString& text);

// The exit status once everything is written: a write to stdout that failed
// (a full disk, a closed pipe) is reported on stderr, as coreutils do, and
// turns a success into 1.
int FinishOutput(int exitCode);

// Shows a one-line progress bar on stderr when it is a terminal, and prints
// the run's messages as text: style 97 (information) to stdout, the rest to
// stderr (PrintError). Every message is answered with its first button.
class TerminalHost final : public ProgressView, public Messenger, public EventPump
{
public:
    explicit TerminalHost(int fileCount);

    void setNamepEnabled(bool) override {}
    void setButtopEnabled(bool) override {}
    void setPropEnabled(bool) override {}
    void setButtStartEnabled(bool) override {}
    void setProiWidth(int pixels) override;
    void setProlCaption(const QString& caption) override;
    void setProtText(const QString& text) override;
    void fileStarting(int number, const QString& target) override;

    int ShowMessage(const QString& text, int style, const QString& title) override;

    void PumpEvents() override {}

private:
    void Redraw();
    void EndProgressLine();

    bool interactive_;
    bool escapes_;
    qsizetype lineLength_ = 0; // of the progress line drawn last
    int fileCount_;
    int barPixels_ = 0;
    int number_ = 0;
    QString percent_;
    QString target_;
    bool lineOpen_ = false;
};

} // namespace tallyfold::cli
