// SPDX-License-Identifier: GPL-3.0-or-later
// ListFolderEntries: the entries of one folder, as the system has them.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <QStringList>

namespace tallyfold {

// The entries of one folder by kind, names as FileNameFromBytes gives them,
// in no particular order. Links are never followed: a book takes nothing
// from outside the folder the user chose.
struct FolderEntries
{
    QStringList files;       // regular files
    QStringList folders;     // folders
    QStringList links;       // links (junctions too) to a file or nothing
    QStringList folderLinks; // links to a folder
};

// Left out: dot names on POSIX; hidden and system entries and our own
// temporary files on Windows. Fails with the errno when the folder cannot be
// read.
Result<FolderEntries> ListFolderEntries(const QString& folder);

} // namespace tallyfold
