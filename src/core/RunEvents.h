// SPDX-License-Identifier: GPL-3.0-or-later
// RunEvents: what a run tells whoever shows it (the main window, a terminal,
// a test), in the run's own words.
#pragma once

#include <QString>

namespace tallyfold {

enum class Transfer
{
    Copy,
    Move,
};

enum class Severity
{
    Information,
    Error,
    Question,
    Stopped, // the run stopped at the user's word: no error, though the book is not done
};

// How a run ended, and how many of its files arrived.
struct RunSummary
{
    enum Outcome
    {
        Stopped,     // before anything was touched: space, an unreadable source, a lock
        NameTaken,   // before anything: the book's playlist name is another book's
        Declined,    // the user did not want an existing book replaced or resumed
        AllArrived,  // every file is in the book folder
        SomeFailed,  // the completion message named the failures
        Interrupted, // stopped at the user's request; the plan stays for a later run
    };
    Outcome outcome = Stopped;
    int arrived = 0;
    int failed = 0;
};

// Where the book stands after a file: entry k-1 of PercentTable and BarTable
// (the bar's full width is kBarFullWidth).
struct ProgressStep
{
    int percent = 0;
    int bar = 0;
};

// How the user goes on with a book whose run was stopped.
enum class Rerun
{
    Start,       // the window's Start
    SameCommand, // the same command line again
};

class RunEvents
{
public:
    virtual ~RunEvents() = default;

    // What the run's words tell the user to do to go on.
    virtual Rerun HowToRerun() const = 0;

    // The files are about to be copied or moved, fileCount of them.
    virtual void Started(int fileCount, Transfer transfer) = 0;

    // File number (from 1) is about to go to target (a name in the book folder).
    virtual void FileStarting(int number, const QString& target) = 0;

    // File number is done, arrived or not; step is the book's progress after it.
    virtual void FileDone(int number, ProgressStep step) = 0;

    // The playlist is being written.
    virtual void PlaylistStarting() = 0;

    // A message for the user; returns once it has been read. Questions are
    // put through RunQuestions, which may show them here.
    virtual void Tell(Severity severity, const QString& text) = 0;

    // A run that Started is over; its last message has been read.
    virtual void Ended(const RunSummary& summary) = 0;
};

} // namespace tallyfold
