// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StartCheck.h"

#include "core/BookNaming.h"
#include "services/names/CodePage.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

StartVerdict CheckStart(const QString& bookName, const QString& digitCount, std::int32_t fileCount,
                        bool playlistInside)
{
    const BookNameVerdict name = CheckBookName(bookName);
    if (name.kind == BookNameVerdict::ForbiddenChar)
        return {StartVerdict::ForbiddenChar, name.character};
    if (name.kind == BookNameVerdict::TooShort)
        return {StartVerdict::NameTooShort, {}};
    // Entries beside the book carry its name, in the player's code page.
    if (const QString ch = FirstCharOutsideCp1251(bookName); !playlistInside && !ch.isEmpty())
        return {StartVerdict::OutsidePlaylistCodePage, ch};
    if (!CheckDigitCount(digitCount, fileCount))
        return {StartVerdict::BadDigitCount, {}, int(QString::number(fileCount).size())};
    return {};
}

QString StartVerdictMessage(const StartVerdict& verdict, const QString& digitCount,
                            std::int32_t fileCount)
{
    switch (verdict.kind) {
    case StartVerdict::Passed:
        break;
    case StartVerdict::ForbiddenChar:
        return u"Недопустимое имя книги!\r\nСимвол \""_s + verdict.character +
               u"\" не может присутствовать в имени папки!"_s;
    case StartVerdict::NameTooShort:
        return u"Имя книги должно содержать не менее "_s + QString::number(kMinBookNameLength) +
               u" символов."_s;
    case StartVerdict::OutsidePlaylistCodePage:
        return u"Символ \""_s + verdict.character + u"\" нельзя записать в плей лист."_s;
    case StartVerdict::BadDigitCount:
        return u"Недопустимое число знаков: \""_s + digitCount + u"\". Для "_s +
               QString::number(fileCount) + u" файлов допустимо от "_s +
               QString::number(verdict.minDigits) + u" до "_s + QString::number(kMaxDigitCount) +
               u'.';
    }
    return {};
}

} // namespace tallyfold
