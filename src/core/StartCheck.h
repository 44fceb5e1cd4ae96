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
        ForbiddenChar,            // the book name holds a character no folder name may
        NameTooShort,             // fewer than kMinBookNameLength characters
        NameTooLong,              // its folder or playlist name would not fit a folder entry
        NameEndsWithDotOrSpace,   // Windows and FAT would drop it from the folder's name
        OutsidePlaylistCodePage,  // the playlist beside the book cannot hold a character
        ExtensionDotOrSpace,      // a dot in the extension, or a space at its end
        ExtensionOutsideCodePage, // the playlist cannot hold a character of the extension
        BadDigitCount,            // no digit count from minDigits to kMaxDigitCount
    };
    Kind kind = Passed;
    QString character; // ForbiddenChar and the two code-page kinds
    int minDigits = 0; // BadDigitCount: the fewest digits that number every file

    bool passed() const { return kind == Passed; }
};

// Start's checks, in the order the window and the CLI apply them: the book
// name (characters, length, its end), its code page when the playlist goes
// beside the book, the extension (ExtensionEndsAName, then its code page),
// then the digit count for fileCount files. Everything the card or the
// playlist cannot hold is found here, before a run touches anything.
StartVerdict CheckStart(const QString& bookName, const QString& digitCount,
                        const QString& extension, std::int32_t fileCount, bool playlistInside);

// Whether "0001." + extension is the name the card keeps and the player
// reads: Windows and FAT drop a name's last dots and spaces, and after a
// dot inside only the last part would be the extension.
bool ExtensionEndsAName(const QString& extension);

// What the user is told of a failed verdict (lines end with CR LF).
QString StartVerdictMessage(const StartVerdict& verdict, const QString& digitCount,
                            std::int32_t fileCount);

} // namespace tallyfold
