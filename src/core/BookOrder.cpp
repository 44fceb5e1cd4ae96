// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BookOrder.h"

#include "core/BookNaming.h"
#include "services/names/FileNames.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Where the differences stop being listed one by one.
constexpr int kDifferencesNamed = 3;

// A title is a stranger's text: on one row, and no longer than a row shows.
QString OneLine(const QString& text)
{
    // Cut first, so a title of any length costs at most 200 characters of work, and trimmed last,
    // because a line break at either end has become a space by then. A title of nothing but
    // control characters ends up empty, and TagSummary leaves it out.
    QString line = text.left(200);
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line.trimmed();
}

// The targets of files first+1 … first+count.
QStringList NumberedNames(int first, int count, int digits, const QString& extension)
{
    QStringList names;
    names.reserve(count);
    for (int k = 1; k <= count; ++k)
        names.append(NumberedName(first + k, digits, extension));
    return names;
}

} // namespace

QString TagSummary(const TrackTags& tags)
{
    QStringList parts;
    // A disc of 0 counts as not given. The total is added only when it is above 0, so disc 1
    // without a total shows as "1", not "1/0".
    if (tags.Disc > 0)
        parts.append(tags.DiscTotal > 0
                         ? QString::number(tags.Disc) + u'/' + QString::number(tags.DiscTotal)
                         : QString::number(tags.Disc));
    // Padding only adds zeros: track 7 becomes "07", while track 112 stays as it is.
    if (tags.HasTrack())
        parts.append(QString::number(tags.Track).rightJustified(2, u'0'));
    if (const QString title = OneLine(tags.Title); !title.isEmpty())
        parts.append(title);
    return parts.join(u" · "_s);
}

// Members are initialised in the order the class declares them, not the order written here.
// targets_ and byTags_ take their length from sequence_, so it must stay declared before them.
// With after = 12 the first row's target is number 13.
BookOrder::BookOrder(const AppState& state, const QString& bookName, const QString& digitCount,
                     const QString& extension, int after)
    : sources_(state.SourceFiles), tags_(state.SourceTags), sequence_(BookSequence(state)),
      targets_(NumberedNames(after, int(sequence_.size()), digitCount.toInt(), extension)),
      byTags_(OrderByTags(sources_, tags_, int(sequence_.size()))),
      playlist_(u"Плей лист: "_s + PlaylistName(bookName) +
                (state.Options.PlayInside == 1 ? u" в папке книги"_s : u" в папке результатов"_s))
{}

QString BookOrder::Row(int row) const
{
    const int files = int(sequence_.size());
    // Asked before the range check, which would turn this row away as well. With three files, rows
    // 0 to 2 are files, row 3 is empty and row 4 is the playlist.
    if (row == files + 1)
        return playlist_;
    if (row < 0 || row >= files)
        return {};
    // Two indexes are in use from here on: targets_ goes by row, while sources_ and tags_ go by
    // the source's place in the list. Mixing them would show one file's tags beside another.
    const int source = sequence_.at(row);
    QString line = targets_.value(row) + u"  ←  "_s + ShownFileName(sources_.value(source));
    // tags_ may be shorter than sources_; a source beyond its end is shown without brackets.
    if (source < tags_.size()) {
        if (const QString tags = TagSummary(tags_.at(source)); !tags.isEmpty())
            line += u"   ["_s + tags + u']';
    }
    return line;
}

QStringList BookOrder::Notes() const
{
    if (!byTags_.available()) {
        // Of a book without tags there is nothing to say: the name order is all it has.
        const bool tagged = std::any_of(tags_.begin(), tags_.end(),
                                        [](const TrackTags& tags) { return tags != TrackTags{}; });
        return tagged ? QStringList{byTags_.unavailable} : QStringList{};
    }
    QStringList differing;
    int more = 0;
    // Both sequences hold source indexes by row, so a row differs when the tags would put another
    // source there.
    for (int row = 0; row < sequence_.size(); ++row) {
        if (byTags_.sequence.at(row) == sequence_.at(row))
            continue;
        // Reached only at a fourth difference: three are named, and the rest are summed up by the
        // " …" at the end.
        if (differing.size() == kDifferencesNamed) {
            more = 1;
            break;
        }
        // The tags shown belong to the file that stands at this row now, not to the one the tags
        // would put there.
        differing.append(targets_.value(row) + u" ("_s + TagPlace(tags_.value(sequence_.at(row))) +
                         u')');
    }
    if (differing.isEmpty())
        return {};
    return {u"Порядок по тегам отличается: "_s + differing.join(u", "_s) +
            (more ? u" …"_s : QString())};
}

QString BookOrder::Text() const
{
    const int files = int(sequence_.size());
    QString text;
    text.reserve(qsizetype(files) * 60);
    // The bound is inclusive on purpose: Row(files) is empty and gives the blank line before the
    // notes. The playlist row is left out here, because it has to come after them.
    for (int row = 0; row <= files; ++row)
        text += Row(row) + u'\n';
    for (const QString& note : Notes())
        text += note + u'\n';
    return text + playlist_;
}

QString BookOrderText(const AppState& state, const QString& bookName, const QString& digitCount,
                      const QString& extension, int after)
{
    return BookOrder(state, bookName, digitCount, extension, after).Text();
}

} // namespace tallyfold
