// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tallyfold {

// What a source's ID3 tags say about its place in the book. Read from
// strangers' files: every number is checked (0 means absent or unusable).
struct TrackTags
{
    int Track = 0;
    int TrackTotal = 0;
    int Disc = 0;
    int DiscTotal = 0;
    QString Title;
    bool HasId3v1 = false;
    bool HasId3v2 = false;

    bool HasTrack() const { return Track > 0; }
    friend bool operator==(const TrackTags&, const TrackTags&) = default;
};

// The tags of one file, reading at most the ID3v2 tag at its start and the
// 128 bytes of an ID3v1 tag at its end. A file that cannot be read, or holds
// no tag, gives an empty TrackTags.
TrackTags ReadTrackTags(const QString& path);

} // namespace tallyfold
