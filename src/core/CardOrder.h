// SPDX-License-Identifier: GPL-3.0-or-later
// CardOrder: a book folder's entries laid out on a FAT or exFAT card in
// numbered order, the order a simple player plays them in.
#pragma once

#include "core/RunFolders.h"
#include "core/RunTexts.h"
#include "services/platform/EntryOrder.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tallyfold {

// What the layout asks of the volume; tests give their own.
struct OrderProbe
{
    std::function<EntryOrder(const QString& folder)> orderOf = EntryOrderOf;
    std::function<Result<QStringList>(const QString& folder)> list = ListInVolumeOrder;
};

// The folder beside the book that a layout passes the book's files through.
QString OrderFolderName(const QString& bookName);

struct LaidOut
{
    enum Outcome
    {
        NotNeeded, // no order kept on this volume, or it was numbered already
        Repaired,
        Failed,
    };
    Outcome outcome = NotNeeded;
    // Failed: the folder and why (0: read back out of order after all).
    texts::FailedPath failed;
    // Files were left in the folder beside the book: a rerun brings them back.
    bool stranded = false;
};

// Lays out names (entries of the book folder, in the order they must stand)
// again: each renamed in that order into a new folder beside the book, then
// back in that order, and the folder removed. Renames only: every file has
// a name at every moment. Where the volume's listing reads its order, the
// book folder is read back first (nothing to do when it is numbered) and
// after (the repair is checked).
LaidOut LayOutBook(const RunFolders& folders, const QString& bookFolder, const QString& bookName,
                   const QStringList& names, const OrderProbe& probe = {});

// Brings back the files a layout cut short left beside the book, in
// numbered order, and removes that folder. It is taken only when it holds
// nothing but plain files of this book (numbered names of one shape, its
// playlist) that the book folder lacks; else nothing is touched and refused
// says which folder.
OpResult RestoreLaidOut(const RunFolders& folders, const QString& resultDir,
                        const QString& bookName, texts::FailedPath& refused);

} // namespace tallyfold
