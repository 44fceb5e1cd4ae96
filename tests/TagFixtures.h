// SPDX-License-Identifier: GPL-3.0-or-later
// Small MP3 files with ID3 tags built byte by byte, as strangers' files are.
#pragma once

#include "services/names/CodePage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>

namespace tallyfold::test {

// count MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz) of silence.
inline QByteArray Mp3Frames(int count = 4)
{
    constexpr qsizetype kFrameSize = 417;
    QByteArray frame(kFrameSize, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    QByteArray frames;
    for (int i = 0; i < count; ++i)
        frames += frame;
    return frames;
}

enum class TextEncoding : char
{
    Latin1 = 0,
    Utf16 = 1,
    Utf8 = 3,
};

// One text frame's bytes as stored: the encoding byte, then the text.
struct TextFrame
{
    QByteArray id;
    TextEncoding encoding = TextEncoding::Latin1;
    QByteArray text; // already encoded; see Utf16Text
};

inline QByteArray Utf16Text(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// The code page's own table, checked against iconv in CodePageTest: Qt
// for Windows is built without ICU, which its named encoders need.
inline QByteArray Cp1251Text(const QString& text)
{
    return EncodeCp1251(text);
}

inline QByteArray BigEndian(quint32 value, bool synchsafe)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[i] = char(value & (synchsafe ? 0x7F : 0xFF));
        value >>= synchsafe ? 7 : 8;
    }
    return bytes;
}

// An ID3v2.3 or 2.4 tag of frames; declared, when not 0, is the size its
// header claims instead of the true one.
inline QByteArray Id3v2Tag(int version, const QList<TextFrame>& frames, quint32 declared = 0)
{
    QByteArray body;
    for (const TextFrame& frame : frames) {
        const QByteArray data = char(frame.encoding) + frame.text;
        body +=
            frame.id + BigEndian(quint32(data.size()), version == 4) + QByteArray(2, '\0') + data;
    }
    QByteArray tag("ID3");
    tag += char(version);
    tag += QByteArray(2, '\0');
    tag += BigEndian(declared ? declared : quint32(body.size()), true);
    return tag + body;
}

// An ID3v1.1 tag: title (raw bytes, at most 30) and track (0: none).
inline QByteArray Id3v1Tag(const QByteArray& title, int track)
{
    QByteArray tag("TAG");
    tag += title.left(30).leftJustified(30, '\0');
    tag += QByteArray(30 + 30 + 4, '\0'); // artist, album, year
    tag += QByteArray(28, '\0');          // comment
    tag += '\0';
    tag += char(track);
    tag += char(0xFF); // no genre
    return tag;
}

} // namespace tallyfold::test
