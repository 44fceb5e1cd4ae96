// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/CodePage.h"

#include <QStringDecoder>
#include <array>

namespace tallyfold {

namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are the 64 letters U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char16_t DecodeByte(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    // 0xE0 gives 0x0410 + 0x20 = U+0430.
    if (byte >= 0xC0)
        return char16_t(0x0410 + (byte - 0xC0));
    // Only 0x80 to 0xBF get here, so the index stays within 0 to 63.
    return kHighHalf[byte - 0x80];
}

// The reverse of DecodeByte. '?' is the result both for itself and for a character without a byte,
// so a caller that must know the difference has to look at ch too.
char EncodeChar(char16_t ch)
{
    if (ch < 0x80)
        return char(ch);
    if (ch >= 0x0410 && ch <= 0x044F)
        return char(0xC0 + (ch - 0x0410));
    // U+2116 is found at index 57, which gives 0x80 + 57 = 0xB9.
    for (size_t i = 0; i < kHighHalf.size(); ++i) {
        // U+FFFD only fills the slot of the undefined byte 0x98; without this test the replacement
        // character would be written as that byte.
        if (kHighHalf[i] == ch && ch != 0xFFFD)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray EncodeCp1251(const QString& text)
{
    // One byte a character at most: written in place, the surplus cut.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair is one character: one '?' for it, not two.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        *out++ = EncodeChar(ch.unicode());
    }
    // A pair takes two units but writes one byte: a letter, a pair and a letter are four units and
    // three bytes.
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString FirstCharOutsideCp1251(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Both halves are returned, so that the caller gets a whole character to show.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        // A '?' in the text encodes to itself and is no loss, so it is kept out of the test. A
        // surrogate without its partner is reported.
        if (ch.isSurrogate() || (ch != u'?' && EncodeChar(ch.unicode()) == '?'))
            return QString(ch);
    }
    return {};
}

QString DecodeCp1251(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.append(QChar(DecodeByte(static_cast<unsigned char>(byte))));
    return text;
}

QString DecodeTextFile(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of a state kept
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The assignment to QString runs the conversion, so hasError() must be asked after it.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return DecodeCp1251(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace tallyfold
