// SPDX-License-Identifier: GPL-3.0-or-later
// RunQuestions: what a run asks of the user: before it touches a book folder
// that holds something already, and between files whether to stop.
#pragma once

#include <QString>

namespace tallyfold {

class RunQuestions
{
public:
    virtual ~RunQuestions() = default;

    // The book folder holds the finished book bookName of files numbered
    // 1 … files (and no plan). Whether to add this run's files after them;
    // declined, ReplaceFiles is asked as for any earlier book.
    virtual bool AppendFiles(const QString& /*bookName*/, int /*files*/) { return false; }

    // The book folder holds entries (files or folders) of an earlier book.
    // Whether the run may go on: a copy replaces numbered files of the same
    // names, a move never replaces any.
    virtual bool ReplaceFiles(const QString& bookName, int entries) = 0;

    // The book folder holds the plan of an interrupted run of this source
    // folder, and inPlace of its planned files arrived. Whether to finish it
    // with the planned numbers.
    virtual bool Resume(const QString& bookName, int inPlace, int planned) = 0;

    // The user would not finish the interrupted run: whether to write the
    // book afresh instead, replacing the entries its folder holds. Asked
    // only of a copy whose every planned source is still there.
    virtual bool StartOver(const QString& /*bookName*/, int /*entries*/) { return false; }

    // Whether the user asked the run to stop (Esc or closing the window, a
    // signal in the CLI). Asked between files: the file in progress is
    // always finished.
    virtual bool StopRequested() { return false; }
};

} // namespace tallyfold
