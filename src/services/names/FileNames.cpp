// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FileNames.h"

#include "services/names/CodePage.h"

#include <QStringDecoder>
#include <algorithm>

namespace tallyfold {

namespace {

// Carries file names between bytes and QString. Valid UTF-8 is decoded as such; otherwise bytes
// below 0x80 stay as they are and each higher one becomes a unit from U+DC80 to U+DCFF. The way
// back to bytes and the shown form both look for units in that range.
constexpr char16_t kKeptByteBase = 0xDC00; // + the byte itself, 0x80 … 0xFF

bool IsKeptByte(QChar c)
{
    return c.unicode() >= kKeptByteBase + 0x80 && c.unicode() <= kKeptByteBase + 0xFF;
}

char KeptByte(QChar c)
{
    return char(c.unicode() - kKeptByteBase);
}

bool HasKeptBytes(QStringView name)
{
    return std::any_of(name.begin(), name.end(), IsKeptByte);
}

} // namespace

QString FileNameFromBytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(bytes);
    // One bad sequence sends the whole name byte by byte: D0 90 FF becomes three kept units, not
    // one letter and one kept unit.
    if (!utf8.hasError())
        return name;
    name.clear();
    name.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // 0xC0 becomes 0xDC00 + 0xC0 = U+DCC0.
        name.append(QChar(char16_t(value < 0x80 ? value : kKeptByteBase + value)));
    }
    return name;
}

QByteArray FileNameToBytes(const QString& name)
{
    // Nearly every name is plain UTF-8: one conversion, no second buffer.
    if (!HasKeptBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    // Encodes the units from runStart up to end in one go; an empty run, as between two
    // neighbouring kept bytes, adds nothing.
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes += QStringView(name).mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsKeptByte(name[i]))
            continue;
        flushRun(i);
        bytes += KeptByte(name[i]);
        runStart = i + 1;
    }
    // The text after the last kept byte has nothing behind it in the loop to flush it.
    flushRun(name.size());
    return bytes;
}

QString ShownFileName(const QString& name)
{
    if (!HasKeptBytes(name))
        return name;
    QString shown = name;
    for (QChar& c : shown) {
        // DecodeCp1251 gives one character for each byte, so front() exists and the length stays
        // the same.
        if (IsKeptByte(c))
            c = DecodeCp1251(QByteArray(1, KeptByte(c))).front();
    }
    return shown;
}

} // namespace tallyfold
