// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StartCheck.h"

#include "core/BookNaming.h"
#include "services/names/CodePage.h"
#include "services/names/NameLength.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

// Tests a book's name, extension and digit count, and words the refusal. CheckStart returns at the
// first failed test, so a verdict names one problem even when several exist, and later tests may
// rely on the earlier ones having passed. The verdict carries just the offending character or the
// smallest digit count. StartVerdictMessage therefore has to be given the same digitCount and
// fileCount that were checked, or its text will not match the verdict.
StartVerdict CheckStart(const QString& bookName, const QString& digitCount,
                        const QString& extension, std::int32_t fileCount, bool playlistInside)
{
    const BookNameVerdict name = CheckBookName(bookName);
    if (name.kind == BookNameVerdict::ForbiddenChar)
        return {StartVerdict::ForbiddenChar, name.character};
    if (name.kind == BookNameVerdict::TooShort)
        return {StartVerdict::NameTooShort, {}};
    // The folder and the playlist carry the name; a card refuses a longer
    // entry only when the run is half done.
    if (!FitsOneName(bookName) || !FitsOneName(PlaylistName(bookName)))
        return {StartVerdict::NameTooLong, {}};
    if (bookName.endsWith(u'.') || bookName.endsWith(u' '))
        return {StartVerdict::NameEndsWithDotOrSpace, {}};
    // Entries beside the book carry its name, in the player's code page.
    if (const QString ch = FirstCharOutsideCp1251(bookName); !playlistInside && !ch.isEmpty())
        return {StartVerdict::OutsidePlaylistCodePage, ch};
    // Every entry carries the extension.
    if (!ExtensionEndsAName(extension))
        return {StartVerdict::ExtensionDotOrSpace, {}};
    // Unlike the book name's code page test, this one ignores playlistInside.
    if (const QString ch = FirstCharOutsideCp1251(extension); !ch.isEmpty())
        return {StartVerdict::ExtensionOutsideCodePage, ch};
    // The fewest digits are the length of the file count in decimal: 120 files give "120", so 3,
    // since number 120 itself has to fit.
    if (!CheckDigitCount(digitCount, fileCount))
        return {StartVerdict::BadDigitCount, {}, int(QString::number(fileCount).size())};
    return {};
}

bool ExtensionEndsAName(const QString& extension)
{
    // A dot is refused anywhere, which covers one at the end too, while a space is refused only at
    // the end: "m p3" passes, "mp3 " does not. An empty extension passes.
    return !extension.contains(u'.') && !extension.endsWith(u' ');
}

QString StartVerdictMessage(const StartVerdict& verdict, const QString& digitCount,
                            std::int32_t fileCount)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new Kind added without a text here.
    switch (verdict.kind) {
    case StartVerdict::Passed:
        break;
    case StartVerdict::ForbiddenChar:
        return u"Недопустимое имя книги!\r\nСимвол \""_s + verdict.character +
               u"\" не может присутствовать в имени папки!"_s;
    case StartVerdict::NameTooShort:
        return u"Имя книги должно содержать не менее "_s + QString::number(kMinBookNameLength) +
               u" символов."_s;
    case StartVerdict::NameTooLong:
        return u"Слишком длинное имя книги!\r\nНе больше "_s + QString::number(kOneNameLimit) +
               u" байт в имени папки и плей листа."_s;
    case StartVerdict::NameEndsWithDotOrSpace:
        return u"Имя книги не может кончаться точкой или пробелом!"_s;
    case StartVerdict::ExtensionDotOrSpace:
        return u"Расширение не может содержать точку или кончаться пробелом!"_s;
    // Both kinds share one text, since the character alone shows the user what to change.
    case StartVerdict::OutsidePlaylistCodePage:
    case StartVerdict::ExtensionOutsideCodePage:
        return u"Символ \""_s + verdict.character + u"\" нельзя записать в плей лист."_s;
    case StartVerdict::BadDigitCount:
        return u"Недопустимое число знаков: \""_s + digitCount + u"\". Для "_s +
               QString::number(fileCount) + u" файлов допустимо от "_s +
               QString::number(verdict.minDigits) + u" до "_s + QString::number(kMaxDigitCount) +
               u'.';
    }
    // Reached for Passed, which has no message and gives an empty string.
    return {};
}

} // namespace tallyfold
