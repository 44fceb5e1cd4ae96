// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/platform/FileCopy.h"
#include "services/platform/Result.h"

#include <QByteArray>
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

// The edit that makes a copy of a chapter file track of total: its ID3v2
// tag written anew as version 2.3 (what simple players read) with the track
// "track/total" and no disc, its other frames kept; an ID3v1 tag gets the
// track too; the audio between is copied as it is. The source itself is
// only read. Fails with kTagDamaged when the ID3v2 tag runs past the file's end
// or past the bound a tag is read to (the audio cannot be told from it),
// else with the errno of the read.
Result<CopyEdit> RetagEnds(const QString& path, int track, int total);

// Retags a file in place: a copy of it, so retagged, replaces it once
// complete and durable; on failure the file stays as it was.
OpResult RetagInPlace(const QString& path, int track, int total);

} // namespace tallyfold
