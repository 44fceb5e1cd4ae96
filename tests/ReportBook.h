// SPDX-License-Identifier: GPL-3.0-or-later
// A two-CD book as a user reported it: six chapters tagged disc 1/2 tracks
// 1-3 and disc 2/2 tracks 1-3, as MP3 files with ID3v2 tags.
#pragma once

#include "FileFixtures.h"
#include "TagFixtures.h"

#include <QStringList>

namespace tallyfold::test {

inline const QStringList& ReportTitles()
{
    static const QStringList titles{
        QStringLiteral("Глава первая"), QStringLiteral("Глава вторая"),
        QStringLiteral("Глава третья"), QStringLiteral("Глава четвёртая"),
        QStringLiteral("Глава пятая"),  QStringLiteral("Глава шестая")};
    return titles;
}

// How the report's files are named and how their tags went wrong.
enum class ReportNames
{
    Numbered, // 01.mp3 … 06.mp3: the names agree with the tags
    ByTitle,  // "Глава первая.mp3" …: only the tags hold the order
};
enum class ReportFault
{
    None,
    MissingTrack,   // chapter 5 has no track tag
    DuplicateTrack, // chapter 5 is tagged as chapter 4 (disc 2, track 1)
};

// Chapter k's file: its ID3v2.3 tag, then a few silent frames and k, so
// that each file's bytes tell which chapter it is.
inline QByteArray ReportChapter(int k, ReportFault fault = ReportFault::None)
{
    const int disc = k <= 3 ? 1 : 2;
    int track = (k - 1) % 3 + 1;
    if (k == 5 && fault == ReportFault::DuplicateTrack)
        track = 1;
    QList<TextFrame> frames{
        {"TIT2", TextEncoding::Utf16, Utf16Text(ReportTitles().at(k - 1))},
        {"TPOS", TextEncoding::Latin1, QByteArray::number(disc) + "/2"},
    };
    if (!(k == 5 && fault == ReportFault::MissingTrack))
        frames.append({"TRCK", TextEncoding::Latin1, QByteArray::number(track)});
    return Id3v2Tag(3, frames) + Mp3Frames() + QByteArray::number(k);
}

inline QString ReportFileName(int k, ReportNames names)
{
    return names == ReportNames::Numbered ? QStringLiteral("0%1.mp3").arg(k)
                                          : ReportTitles().at(k - 1) + QStringLiteral(".mp3");
}

// The six files in folder (which must exist).
inline void WriteReportBook(const QString& folder, ReportNames names,
                            ReportFault fault = ReportFault::None)
{
    for (int k = 1; k <= 6; ++k)
        WriteBytes(folder + ReportFileName(k, names), ReportChapter(k, fault));
}

} // namespace tallyfold::test
