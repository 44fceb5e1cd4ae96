// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TagOrder.h"

#include "services/names/FileNames.h"

#include <QHash>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Decides the order in which a book's files are taken and compares it with the order of a plan.
// Sources are handled as positions in the listing: OrderByTags sorts those positions or gives a
// reason why it cannot, BookSequence picks between that result and the listing's own order, and
// InSequence turns positions back into names. FollowsOrder works on names instead, as a plan and a
// later listing may hold different files.
const QString kUnavailable = u"Порядок по тегам недоступен: "_s;

TrackTags TagsAt(const QVector<TrackTags>& tags, int i)
{
    // The tag vector may be shorter than the file count; a position past its end reads as a file
    // without tags.
    return i < tags.size() ? tags.at(i) : TrackTags{};
}

} // namespace

TagOrder OrderByTags(const QStringList& sources, const QVector<TrackTags>& tags, int count)
{
    TagOrder order;
    QVector<int> sequence(count);
    std::iota(sequence.begin(), sequence.end(), 0);
    const auto without = std::find_if(sequence.begin(), sequence.end(),
                                      [&](int i) { return !TagsAt(tags, i).HasTrack(); });
    if (without != sequence.end()) {
        // Separates a book with no track numbers at all from one where some are missing; in the
        // second case the first such file in listing order is named.
        const bool none = std::none_of(sequence.begin(), sequence.end(),
                                       [&](int i) { return TagsAt(tags, i).HasTrack(); });
        order.unavailable =
            kUnavailable + (none ? u"у файлов нет номеров дорожек."_s
                                 : u"у файла "_s + ShownFileName(sources.value(*without)) +
                                       u" нет номера дорожки."_s);
        return order;
    }
    // Indexing tags directly holds here because every position has passed the HasTrack test above,
    // which one past the end of the vector does not.
    const auto key = [&](int i) {
        const TrackTags& t = tags.at(i);
        return std::pair(t.Disc, t.Track);
    };
    // Disc and track pairs (1,2), (0,5), (1,1) give the sequence 1, 2, 0.
    std::stable_sort(sequence.begin(), sequence.end(),
                     [&](int a, int b) { return key(a) < key(b); });
    // Comparing neighbours finds every clash only because the sort has put equal keys side by
    // side.
    const auto same = std::adjacent_find(sequence.begin(), sequence.end(),
                                         [&](int a, int b) { return key(a) == key(b); });
    if (same != sequence.end()) {
        order.unavailable = kUnavailable + u"у файлов "_s + ShownFileName(sources.value(*same)) +
                            u" и "_s + ShownFileName(sources.value(*(same + 1))) +
                            u" одни и те же диск и дорожка ("_s + TagPlace(tags.at(*same)) +
                            u")."_s;
        return order;
    }
    order.sequence = std::move(sequence);
    return order;
}

QVector<int> BookSequence(const AppState& state)
{
    const int count = std::max(0, int(state.FileCount));
    // When the tags cannot order the book, control falls through to the listing's order; the
    // reason is dropped here.
    if (state.Options.TagOrder == 1) {
        TagOrder byTags = OrderByTags(state.SourceFiles, state.SourceTags, count);
        if (byTags.available())
            return byTags.sequence;
    }
    QVector<int> sequence(count);
    std::iota(sequence.begin(), sequence.end(), 0);
    return sequence;
}

bool FollowsOrder(const QStringList& planned, const QStringList& ordered)
{
    QHash<QString, int> rank;
    rank.reserve(ordered.size());
    for (int i = 0; i < ordered.size(); ++i)
        rank.insert(ordered.at(i), i);
    int last = -1;
    for (const QString& source : planned) {
        const auto at = rank.constFind(source);
        if (at == rank.constEnd())
            continue;
        // Ranks may skip but not fall: against A, B, C, D the plan A, C, D gives 0, 2, 3 and
        // passes, while A, D, C gives 0, 3, 2 and fails.
        if (*at < last)
            return false;
        last = *at;
    }
    return true;
}

QStringList InSequence(const QStringList& sources, const QVector<int>& sequence)
{
    QStringList ordered;
    ordered.reserve(sequence.size());
    for (const int i : sequence)
        ordered.append(sources.value(i));
    return ordered;
}

QString TagPlace(const TrackTags& tags)
{
    const QString track = u"дорожка "_s + QString::number(tags.Track);
    return tags.Disc > 0 ? u"диск "_s + QString::number(tags.Disc) + u", "_s + track : track;
}

} // namespace tallyfold
