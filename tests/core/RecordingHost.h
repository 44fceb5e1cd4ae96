// SPDX-License-Identifier: GPL-3.0-or-later
// A run host for tests: records the run's events and what it said, in
// order, and answers its questions as told.
#pragma once

#include "core/RunHost.h"

#include <QStringList>
#include <functional>

namespace tallyfold::test {

// Stands in for the user and the screen during a run: one object takes the events, the pumps and
// the questions, so a test can compare their order in a single list. Questions and most events add
// a line to that list, and a question then returns the answer set beforehand. A message leaves its
// severity in the list and its full text in a list of its own. Pumps are only counted, and stop
// requests leave no trace.
struct Message
{
    QString text;
    Severity severity = Severity::Information;
};

class RecordingHost final : public RunEvents, public EventPump, public RunQuestions
{
public:
    QStringList calls;
    QList<Message> messages;
    int pumps = 0;
    // Both callbacks may stay empty; they let a test act in the middle of a run.
    std::function<void()> onMessage;
    std::function<void()> onPump;
    // Unless a test sets them, replacing and resuming are agreed to, appending and starting over
    // refused.
    bool appendAnswer = false;
    bool replaceAnswer = true;
    bool resumeAnswer = true;
    bool startOverAnswer = false;
    std::function<bool()> stopWhen; // asked between files

    RunHost host() { return {*this, *this, *this}; }

    bool AppendFiles(const QString& bookName, int files) override
    {
        calls << QStringLiteral("append to %1 (%2)?").arg(bookName).arg(files);
        return appendAnswer;
    }
    bool ReplaceFiles(const QString& bookName, int entries) override
    {
        calls << QStringLiteral("replace %1 (%2)?").arg(bookName).arg(entries);
        return replaceAnswer;
    }
    bool Resume(const QString& bookName, int inPlace, int planned) override
    {
        calls << QStringLiteral("resume %1 %2/%3?").arg(bookName).arg(inPlace).arg(planned);
        return resumeAnswer;
    }
    bool StartOver(const QString& bookName, int entries) override
    {
        calls << QStringLiteral("start %1 over (%2)?").arg(bookName).arg(entries);
        return startOverAnswer;
    }
    // An unset stopWhen means no stop; it is tested first because calling an empty std::function
    // throws.
    bool StopRequested() override { return stopWhen && stopWhen(); }

    Rerun HowToRerun() const override { return Rerun::Start; }
    void Started(int fileCount, Transfer transfer) override
    {
        calls << QStringLiteral("started %1 %2")
                     .arg(fileCount)
                     .arg(transfer == Transfer::Move ? QStringLiteral("move")
                                                     : QStringLiteral("copy"));
    }
    void FileStarting(int number, const QString& target) override
    {
        calls << QStringLiteral("file %1 %2").arg(number).arg(target);
    }
    void FileDone(int number, ProgressStep step) override
    {
        // The second % has no digit after it, so arg() leaves it as a percent sign: file 2 at 33
        // with bar 9 gives "done 2: 33% 9".
        calls << QStringLiteral("done %1: %2% %3").arg(number).arg(step.percent).arg(step.bar);
    }
    void PlaylistStarting() override { calls << QStringLiteral("playlist"); }
    void Tell(Severity severity, const QString& text) override
    {
        // Both lists are filled before onMessage runs, so the callback can already read this
        // message as the last one.
        messages.append({text, severity});
        calls << Name(severity);
        if (onMessage)
            onMessage();
    }
    void Ended(const RunSummary& summary) override
    {
        // The second number is the sum: 2 arrived and 1 failed give "ended 2/3".
        calls << QStringLiteral("ended %1/%2")
                     .arg(summary.arrived)
                     .arg(summary.arrived + summary.failed);
    }

    void PumpEvents() override
    {
        // Counted first, so onPump sees a number that includes the current pump.
        ++pumps;
        if (onPump)
            onPump();
    }

private:
    static QString Name(Severity severity)
    {
        switch (severity) {
        case Severity::Information:
            return QStringLiteral("information");
        case Severity::Error:
            return QStringLiteral("error");
        case Severity::Question:
            return QStringLiteral("question");
        case Severity::Stopped:
            return QStringLiteral("stopped");
        }
        // Reached only by a value outside the four cases, which is recorded as an empty string.
        return {};
    }
};

} // namespace tallyfold::test
