// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a plan file found in a book folder is one a run of ours wrote (a
// run follows a plan only after every line of it has passed), and whether
// the folder holds a finished book that new files may be added to.
#pragma once

#include "core/AppState.h"
#include "core/PlanFile.h"

#include <QString>
#include <optional>

namespace tallyfold {

// The names a plan's targets carry: "0001.gkf" has four digits and "gkf".
struct PlanShape
{
    int digits = 0;
    QString extension;
};

// The shape of a numbered name ("0001.gkf": digits, one dot, an extension),
// with its number; nothing for a name of any other form.
std::optional<PlanShape> NumberedNameShape(const QString& name, int& number);

// The shape of plan's targets when the plan is one for sourceDir: its source
// folder is sourceDir; its targets are numbered on in order from 1 (or, in a
// run that adds to a finished book of N files, from N + 1), each of one
// digit count and one extension (digits, one dot, the extension, nothing
// else); its sources lie inside the source folder (a file, or a disc and a
// file: no empty, "." or ".." part, no separator at the start, no NUL) and
// no two are alike. Nothing otherwise.
std::optional<PlanShape> CheckPlanFile(const PlanFile& plan, const QString& sourceDir);

// What a book folder holds of an interrupted run of sourceDir: no plan file,
// one that checks, or one that must not be acted on (nor deleted): unreadable,
// no plan, a plan of another run, or one that adds to a book whose files
// 1 … N are not all in the folder.
struct FoundPlan
{
    enum Kind
    {
        None,
        Ours,
        Damaged,
    };
    Kind kind = None;
    PlanFile plan;        // when Ours
    PlanShape shape;      // when Ours
    int earlierFiles = 0; // when Ours: the finished book's files the plan adds to
    QByteArray bytes;     // when Ours: the plan file as it was read
};
// A plan file that still holds the bytes of what an earlier look found Ours
// for the same source folder is not parsed and checked again: the check
// would say the same.
FoundPlan FindPlanFile(const QString& bookFolder, const QString& sourceDir,
                       const FoundPlan& earlier = {});

// A book finished in its folder, that new files may follow.
struct FinishedBook
{
    int files = 0; // 1 … files
    PlanShape shape;
};
// The book in bookFolder when its playlist (at playlistPath) is one of this
// book's and lists 1 … N in order, of one digit count and extension, each a
// regular file in bookFolder, and no file of that shape numbered above N is
// there. Nothing otherwise, and missing names the first file such a playlist
// lists that the folder lacks (a chapter deleted from the card), if any.
// Whether a plan file is there is the caller's to ask.
std::optional<FinishedBook> FindFinishedBook(const AppState& state, const QString& bookName,
                                             const QString& playlistPath, const QString& bookFolder,
                                             QString* missing = nullptr);

// The name of a book in resultDir whose run of sourceDir was cut short after
// all its files had arrived (before its playlist); empty when there is none.
QString BookAwaitingItsPlaylist(const QString& resultDir, const QString& sourceDir);

} // namespace tallyfold
