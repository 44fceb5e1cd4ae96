// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between the program's text and the single-byte Cyrillic code page
// (CP1251) that the player reads, and decoding of text files of unknown encoding.
#pragma once

#include <QByteArray>
#include <QString>

namespace tallyfold {

// Every character CP1251 lacks becomes '?', as the player's own tools do.
QByteArray EncodeCp1251(const QString& text);

// The first character of text that CP1251 cannot hold, or an empty text.
QString FirstCharOutsideCp1251(const QString& text);

// Bytes CP1251 leaves undefined (0x98) become U+FFFD.
QString DecodeCp1251(const QByteArray& bytes);

// UTF-8 when the bytes are valid UTF-8 (a leading BOM dropped), otherwise CP1251.
QString DecodeTextFile(const QByteArray& bytes);

} // namespace tallyfold
