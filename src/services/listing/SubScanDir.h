// SPDX-License-Identifier: GPL-3.0-or-later
// ListFiles and ListBookFiles: the files of a folder (or of its disc folders)
// that match a pattern, in natural order.
#pragma once

#include "services/platform/HeldFolder.h"
#include "services/platform/Result.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tallyfold {

// Fills files with the bare names of the regular files in folder that match
// pattern case-insensitively, names beginning with '.' left out, in natural
// order (2 before 10) of the names as shown (ShownFileName). A name that is
// not UTF-8 is listed too (FileNameFromBytes). One empty entry follows the
// names; when none matched, files is two empty entries. The caller takes
// size() - 1 as the count, which is 1 when nothing matched. Links that match
// are not followed: their names go to links, when given. Fails with the
// errno when the folder cannot be read; files is then unchanged.
OpResult ListFiles(const QString& folder, QStringList& files, const QString& pattern,
                   QStringList* links = nullptr);

// What a book's listing left out and why.
struct BookListing
{
    int discs = 0; // 0 for a folder with files of its own
    // Links among the book's entries, not followed: "CD2", "CD1/03.mp3".
    QStringList links;
    // A disc folder that could not be read ("CD2"), and why.
    QString unreadable;
    int unreadableError = 0;
    // The folder listed: the run takes its files from this one only.
    FolderMark mark;
    // Audio of other formats beside the book's files, which the player does
    // not play: files by extension in lower case ("m4b" → 3). Counted in the
    // folder and in the folders one level down that were looked at as discs.
    QMap<QString, int> otherAudio;
};

// The audio formats that otherAudio counts, as extensions in lower case.
extern const QStringList kOtherAudioExtensions;

// A book as people have it: ListFiles of folder, or, when folder holds no
// matching file itself but folders one level down (not hidden) do, those are
// the book's discs ("CD1" … "CD12", "Disc 1", "Диск 01"): the discs in
// natural order, each disc's files in natural order, one after the other,
// every entry the path relative to folder ("CD1/01.mp3"). files then ends as
// ListFiles leaves it. A folder with files of its own ignores its
// subfolders. Fails as ListFiles does for folder itself.
Result<BookListing> ListBookFiles(const QString& folder, QStringList& files,
                                  const QString& pattern);

// The natural order used for listings, as the system's file manager shows
// names: digit runs by value, letters case-insensitively, ties by the raw
// name.
void SortNaturally(QStringList& names);

} // namespace tallyfold
