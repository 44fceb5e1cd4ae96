// SPDX-License-Identifier: GPL-3.0-or-later
// BookOrder and BookOrderText: the book's order as it will be made, before
// Start.
#pragma once

#include "core/AppState.h"
#include "core/TagOrder.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tallyfold {

// The order planned by the run's own rules (state is not changed): a row per
// file in the order chosen, "0001.gkf  ←  CD1/01.mp3   [1/2 · 01 · Глава
// первая]" (the target under the digit count and extension given, the source
// as shown, its disc/total · track · title where the tags hold them), then an
// empty row and where the playlist goes: "Плей лист: BOOK_007.m3u в папке
// результатов" (or "… в папке книги"). A row is made when asked for: a view
// draws only the rows it shows.
class BookOrder
{
public:
    // after: the files of the finished book the sources are added to.
    BookOrder(const AppState& state, const QString& bookName, const QString& digitCount,
              const QString& extension, int after = 0);

    int RowCount() const { return int(sequence_.size()) + 2; }
    QString Row(int row) const;
    const TagOrder& ByTags() const { return byTags_; }
    // Where the tags' order differs from the book's (the first few targets
    // with their tags), or why the tags give no order; empty when they agree
    // or no source has a tag.
    QStringList Notes() const;
    // Every row, the notes just before the playlist's.
    QString Text() const;

private:
    QStringList sources_;
    QVector<TrackTags> tags_;
    QVector<int> sequence_;
    QStringList targets_;
    TagOrder byTags_;
    QString playlist_;
};

QString BookOrderText(const AppState& state, const QString& bookName, const QString& digitCount,
                      const QString& extension, int after = 0);

// What the tags say of a file's place, " · " between: "1/2 · 01 · Глава
// первая"; empty when they say nothing.
QString TagSummary(const TrackTags& tags);

} // namespace tallyfold
