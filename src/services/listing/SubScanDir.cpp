// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/SubScanDir.h"

#include "services/listing/FolderListing.h"
#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallyfold {

OpResult ListFiles(const QString& folder, QStringList& files, const QString& pattern)
{
    const Result<QStringList> listing = ListRegularFiles(folder);
    if (!listing.ok())
        return {listing.error};

    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    // "*.mp3": a plain ending, compared without the matcher for each of
    // thousands of names.
    const QString ending = pattern.mid(1);
    const bool byEnding =
        pattern.startsWith(u'*') && std::all_of(ending.begin(), ending.end(), [](QChar c) {
            return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.');
        });
    QStringList names;
    names.reserve(listing.value.size());
    for (const QString& name : listing.value) {
        // Kept bytes are lone surrogates, which the matcher rejects as invalid.
        const QString shown = ShownFileName(name);
        if (byEnding ? shown.endsWith(ending, Qt::CaseInsensitive)
                     : matcher.match(shown).hasMatch())
            names.append(name);
    }
    SortNaturally(names);
    files = names;
    files.append(QString());
    if (names.isEmpty())
        files.append(QString());
    return {};
}

Result<int> ListBookFiles(const QString& folder, QStringList& files, const QString& pattern)
{
    if (const OpResult own = ListFiles(folder, files, pattern); !own.ok())
        return Result<int>::Failure(own.error);
    if (!files.first().isEmpty())
        return 0;

    Result<QStringList> discs = ListSubfolders(folder);
    if (!discs.ok())
        return 0; // the folder's own listing stands: no MP3 file
    SortNaturally(discs.value);
    QStringList book;
    int discCount = 0;
    for (const QString& disc : discs.value) {
        QStringList tracks;
        if (!ListFiles(JoinPath(folder, disc), tracks, pattern).ok() || tracks.first().isEmpty())
            continue;
        ++discCount;
        tracks.removeLast();
        for (const QString& track : tracks)
            book.append(disc + kPathSeparator + track);
    }
    if (discCount == 0)
        return 0;
    files = book;
    files.append(QString());
    return discCount;
}

} // namespace tallyfold
