// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a run sees it: its events shown on the progress
// controls, its messages and questions in the message box.
#pragma once

#include "core/RunEvents.h"
#include "core/RunQuestions.h"

namespace tallyfold {

class frmMain;

// The message box's style code for a run's message: 97 (information, and a
// stop the user asked for), 1 (error) or 83 (a yes/no question, the focus
// on "Нет").
int StyleCode(Severity severity);

class WindowRun final : public RunEvents, public RunQuestions
{
public:
    // stopRequested: the window's word that the user asked the run to stop.
    WindowRun(frmMain& window, const bool& stopRequested)
        : window_(window), stopRequested_(stopRequested)
    {}

    Rerun HowToRerun() const override { return Rerun::Start; }
    void Started(int fileCount, Transfer transfer) override;
    void FileStarting(int number, const QString& target) override;
    void FileDone(int number, ProgressStep step) override;
    void PlaylistStarting() override;
    void Tell(Severity severity, const QString& text) override;
    void Ended(const RunSummary& summary) override;

    bool AppendFiles(const QString& bookName, int files) override;
    bool ReplaceFiles(const QString& bookName, int entries) override;
    bool Resume(const QString& bookName, int inPlace, int planned) override;
    bool StartOver(const QString& bookName, int entries) override;
    bool StopRequested() override { return stopRequested_; }

    // The user has said already that the interrupted run is to be finished.
    void AgreeToResume() { resumeAgreed_ = true; }

private:
    bool Ask(const QString& question);

    frmMain& window_;
    const bool& stopRequested_;
    bool resumeAgreed_ = false;
    QString idleTip_; // the progress panel's own tooltip, back once the run ends
};

} // namespace tallyfold
