// SPDX-License-Identifier: GPL-3.0-or-later
// TagOrder and BookSequence: the book's order by its sources' tags (disc,
// then track), and the order a run takes its sources in.
#pragma once

#include "core/AppState.h"
#include "services/tags/TrackTags.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tallyfold {

// The sources' positions in the listing, in disc-then-track order; a source
// without a disc tag sorts as disc 0. Unavailable (empty, with the reason)
// when a source has no track tag or two share a disc and a track: the tags
// then cannot say where every file goes.
struct TagOrder
{
    QVector<int> sequence;
    QString unavailable;

    bool available() const { return unavailable.isEmpty(); }
};

// tags[i] belongs to sources[i]; a source without an entry has no tags.
TagOrder OrderByTags(const QStringList& sources, const QVector<TrackTags>& tags, int count);

// The listing positions of the book's files in the order chosen: by name
// (the listing's own), or by tags when chosen and available.
QVector<int> BookSequence(const AppState& state);

// Whether the sources of a plan stand in the order of ordered, as far as both
// hold them (a move's arrived sources are gone from the listing).
bool FollowsOrder(const QStringList& planned, const QStringList& ordered);

// The listing's entries at the positions of sequence.
QStringList InSequence(const QStringList& sources, const QVector<int>& sequence);

// "диск 2, дорожка 1" ("дорожка 1" without a disc tag).
QString TagPlace(const TrackTags& tags);

} // namespace tallyfold
