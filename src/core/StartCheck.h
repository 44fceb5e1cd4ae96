// SPDX-License-Identifier: GPL-3.0-or-later
// CheckStart: the verdicts a book passes before a run may begin, in order.
#pragma once

#include <QString>
#include <cstdint>

namespace tallyfold {

struct StartVerdict
{
    enum Kind
    {
        Passed,
        ForbiddenChar,           // the book name holds a character no folder name may
        NameTooShort,            // fewer than kMinBookNameLength characters
        OutsidePlaylistCodePage, // the playlist beside the book cannot hold a character
        BadDigitCount,           // no digit count from minDigits to kMaxDigitCount
    };
    Kind kind = Passed;
    QString character; // ForbiddenChar, OutsidePlaylistCodePage
    int minDigits = 0; // BadDigitCount: the fewest digits that number every file

    bool passed() const { return kind == Passed; }
};

// Start's checks, in the order the window and the CLI apply them: the book
// name, then (with the playlist beside the book) its code page, then the digit
// count for fileCount files.
StartVerdict CheckStart(const QString& bookName, const QString& digitCount, std::int32_t fileCount,
                        bool playlistInside);

// What the user is told of a failed verdict (lines end with CR LF).
QString StartVerdictMessage(const StartVerdict& verdict, const QString& digitCount,
                            std::int32_t fileCount);

} // namespace tallyfold
