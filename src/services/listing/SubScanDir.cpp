// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/SubScanDir.h"

#include "services/listing/FolderListing.h"
#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// The names that match pattern, in natural order.
class Matcher
{
public:
    explicit Matcher(const QString& pattern)
        : matcher_(QRegularExpression::wildcardToRegularExpression(pattern),
                   QRegularExpression::CaseInsensitiveOption),
          ending_(pattern.mid(1))
    {
        // "*.mp3": a plain ending, compared without the matcher for each of
        // thousands of names.
        byEnding_ =
            pattern.startsWith(u'*') && std::all_of(ending_.begin(), ending_.end(), [](QChar c) {
                return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.');
            });
    }

    QStringList Matching(const QStringList& names) const
    {
        QStringList matching;
        matching.reserve(names.size());
        for (const QString& name : names) {
            // Kept bytes are lone surrogates, which the matcher rejects as invalid.
            const QString shown = ShownFileName(name);
            if (byEnding_ ? shown.endsWith(ending_, Qt::CaseInsensitive)
                          : matcher_.match(shown).hasMatch())
                matching.append(name);
        }
        SortNaturally(matching);
        return matching;
    }

private:
    QRegularExpression matcher_;
    QString ending_;
    bool byEnding_ = false;
};

// Adds the names among files that end in an extension of
// kOtherAudioExtensions to counts.
void CountOtherAudio(const QStringList& files, QMap<QString, int>& counts)
{
    for (const QString& name : files) {
        const QString shown = ShownFileName(name);
        const qsizetype dot = shown.lastIndexOf(u'.');
        if (dot <= 0)
            continue;
        const QString extension = shown.mid(dot + 1).toLower();
        if (kOtherAudioExtensions.contains(extension))
            ++counts[extension];
    }
}

QStringList Prefixed(const QString& disc, const QStringList& names)
{
    QStringList entries;
    entries.reserve(names.size());
    for (const QString& name : names)
        entries.append(disc + kPathSeparator + name);
    return entries;
}

// files as ListFiles leaves it: the names, then one empty entry (two when none).
void Terminate(QStringList& files)
{
    const bool none = files.isEmpty();
    files.append(QString());
    if (none)
        files.append(QString());
}

} // namespace

const QStringList kOtherAudioExtensions{u"m4a"_s,  u"m4b"_s,  u"aac"_s, u"ogg"_s,
                                        u"opus"_s, u"flac"_s, u"wav"_s, u"wma"_s};

OpResult ListFiles(const QString& folder, QStringList& files, const QString& pattern,
                   QStringList* links)
{
    const Result<FolderEntries> listing = ListFolderEntries(folder);
    if (!listing.ok())
        return {listing.error};
    const Matcher matcher(pattern);
    files = matcher.Matching(listing.value.files);
    Terminate(files);
    if (links)
        *links = matcher.Matching(listing.value.links);
    return {};
}

Result<BookListing> ListBookFiles(const QString& folder, QStringList& files, const QString& pattern)
{
    // Read through the folder held, so that the mark is the folder listed.
    const Result<HeldFolder> held = HeldFolder::Open(folder);
    if (!held.ok())
        return Result<BookListing>::Failure(held.error);
    const QString reached = held.value.Path();
    const Result<FolderEntries> top = ListFolderEntries(reached);
    if (!top.ok())
        return Result<BookListing>::Failure(top.error);
    const Matcher matcher(pattern);
    BookListing listing;
    listing.mark = held.value.mark();
    listing.links = matcher.Matching(top.value.links);
    QStringList own = matcher.Matching(top.value.files);
    CountOtherAudio(top.value.files, listing.otherAudio);
    if (!own.isEmpty()) {
        files = own;
        Terminate(files);
        return listing;
    }

    // A disc that is a link would carry whatever it leads to into the book.
    QStringList folderLinks = top.value.folderLinks;
    SortNaturally(folderLinks);
    listing.links += folderLinks;
    QStringList discs = top.value.folders;
    SortNaturally(discs);
    QStringList book;
    for (const QString& disc : discs) {
        const Result<FolderEntries> entries = ListFolderEntries(JoinPath(reached, disc));
        if (!entries.ok()) {
            if (listing.unreadable.isEmpty()) {
                listing.unreadable = disc;
                listing.unreadableError = entries.error;
            }
            continue;
        }
        listing.links += Prefixed(disc, matcher.Matching(entries.value.links));
        CountOtherAudio(entries.value.files, listing.otherAudio);
        const QStringList tracks = matcher.Matching(entries.value.files);
        if (tracks.isEmpty())
            continue;
        ++listing.discs;
        book += Prefixed(disc, tracks);
    }
    files = book;
    Terminate(files);
    return listing;
}

} // namespace tallyfold
