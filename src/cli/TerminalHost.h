// SPDX-License-Identifier: GPL-3.0-or-later
// A run shown on a terminal: its progress line, its messages as text.
#pragma once

#include "cli/ProgressLine.h"
#include "core/EventPump.h"
#include "core/RunEvents.h"

namespace tallyfold::cli {

// Draws a one-line progress bar on stderr when it is a terminal, and prints
// the run's messages: information to stdout, errors and questions to stderr
// (PrintError).
class TerminalHost final : public RunEvents, public EventPump
{
public:
    TerminalHost();

    Rerun HowToRerun() const override { return Rerun::SameCommand; }
    void Started(int fileCount, Transfer transfer) override;
    void FileStarting(int number, const QString& target) override;
    void FileDone(int number, ProgressStep step) override;
    void PlaylistStarting() override;
    void Tell(Severity severity, const QString& text) override;
    void Ended(const RunSummary& summary) override;

    // A terminal has no events of its own to let run between files.
    void PumpEvents() override {}

private:
    void Caption(const QString& caption);
    void Redraw();
    void EndProgressLine();

    bool interactive_;
    ProgressLine line_;
    int fileCount_ = 0;
    int number_ = 0;
    int percent_ = -1; // none until the first file is done
    QString target_;
};

} // namespace tallyfold::cli
