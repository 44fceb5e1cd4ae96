// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BookNaming.h"

#include "services/names/FuncExclussionSimbols.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Makes and checks the names of a book's files: the numbered targets, the playlist, the book name
// and the digit count. DecimalWidth ties them together: it is the least digit count that
// CheckDigitCount accepts and StepDigitCount steps down to, and the width NumberedName grows to
// when a number needs more. Book names are measured in code points through CharsEnd and CharCount,
// so a cut does not split a surrogate pair. PlanTargets builds the tables that StoreTargetTables
// then moves into the state.
int DecimalWidth(std::int32_t value)
{
    int width = 1;
    for (; value >= 10; value /= 10)
        ++width;
    return width;
}

// ASCII digits only, and at least one: a sign or a leading space, which toLongLong would accept,
// is refused here.
bool IsPlainDecimal(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

// Where the first count characters (code points: an emoji is one) of text end.
qsizetype CharsEnd(const QString& text, qsizetype count)
{
    qsizetype i = 0;
    for (; i < text.size() && count > 0; ++i, --count) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return i;
}

qsizetype CharCount(const QString& text)
{
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar ch) { return ch.isLowSurrogate(); });
}

} // namespace

// Made in one buffer: a book plans thousands.
QString NumberedName(std::int32_t k, int digits, const QString& extension)
{
    // The digit count is a minimum: with 3 digits and "mp3", 7 gives "007.mp3" and 1234 gives
    // "1234.mp3".
    const int width = std::max(digits, DecimalWidth(k));
    // Filled with zeros, so the digits written from the right leave the leading ones in place.
    QString name(width + 1 + extension.size(), u'0');
    QChar* digit = name.data() + width;
    for (std::int32_t rest = k; rest > 0; rest /= 10)
        *--digit = QChar(char16_t(u'0' + rest % 10));
    name[width] = u'.';
    std::copy(extension.begin(), extension.end(), name.begin() + width + 1);
    return name;
}

bool NumbersFit(std::int64_t last, int digits)
{
    std::int64_t largest = 1;
    for (int d = 0; d < digits; ++d)
        largest *= 10;
    // With 3 digits the limit is 1000, so 999 fits and 1000 does not.
    return last < largest;
}

TargetTables PlanTargets(std::int32_t fileCount, const QString& digitCount,
                         const QString& extension)
{
    const int digits = digitCount.toInt();
    TargetTables plan;
    plan.TargetNames.reserve(qMax(fileCount, 0));
    for (std::int32_t k = 1; k <= fileCount; ++k) {
        plan.TargetNames.append(NumberedName(k, digits, extension));
        // Rounded to the nearest whole number: three files give 33, 67 and 100.
        plan.PercentTable.append(std::int32_t((100.0 / fileCount) * k + 0.5));
        plan.BarTable.append(std::int32_t(k * (double(kBarFullWidth) / fileCount) + 0.5));
    }
    // last() needs a table that is not empty. The final entries are set outright, so a full bar
    // does not hang on floating-point rounding.
    if (fileCount > 0) {
        plan.PercentTable.last() = 100;
        plan.BarTable.last() = kBarFullWidth;
    }
    return plan;
}

void StoreTargetTables(AppState& state, TargetTables plan)
{
    state.TargetNames = std::move(plan.TargetNames);
    state.PercentTable = std::move(plan.PercentTable);
    state.BarTable = std::move(plan.BarTable);
}

QString PlaylistName(const QString& bookName)
{
    // "Book1" has 5 characters, so 2 zeros follow the underscore: "BOOK_001.m3u". Names of 7
    // characters or more get none.
    const qsizetype zeros = qMax<qsizetype>(0, 7 - CharCount(bookName));
    const qsizetype head = CharsEnd(bookName, 4);
    return bookName.left(head).toUpper() + u'_' + QString(zeros, u'0') + bookName.mid(head) +
           u".m3u"_s;
}

BookNameVerdict CheckBookName(const QString& bookName)
{
    if (const QString ch = FindForbiddenChar(bookName); !ch.isEmpty())
        return {BookNameVerdict::ForbiddenChar, ch};
    if (CharCount(bookName) < kMinBookNameLength)
        return {BookNameVerdict::TooShort, {}};
    return {};
}

bool CheckDigitCount(const QString& digitCount, std::int32_t fileCount)
{
    if (digitCount.size() != 1)
        return false;
    const char16_t code = digitCount.at(0).unicode();
    // For 120 files the least digit accepted is "3", since the last number takes three digits.
    return code >= u'0' + DecimalWidth(fileCount) && code <= u'0' + kMaxDigitCount;
}

std::optional<QString> StepDigitCount(const QString& digitCount, StepKey key, bool modifierHeld,
                                      std::int32_t fileCount)
{
    bool isNumber = false;
    const int value = digitCount.toInt(&isNumber);
    if (modifierHeld || !isNumber)
        return std::nullopt;
    if (key == StepKey::Up && value < kMaxDigitCount)
        return QString::number(value + 1);
    // With 120 files, 4 steps down to 3 and stays there.
    if (key == StepKey::Down && value > DecimalWidth(fileCount))
        return QString::number(value - 1);
    return std::nullopt;
}

QString ProposedBookName(std::int16_t bookCounter)
{
    return u"Book"_s + QString::number(bookCounter);
}

std::int16_t NextBookCounter(const QString& bookName, std::int16_t current)
{
    const QString number = bookName.mid(CharsEnd(bookName, 4));
    if (!IsPlainDecimal(number))
        return current;
    bool fits = false;
    const qlonglong value = number.toLongLong(&fits);
    // "Book41" moves the counter to 42; "Book32767" leaves it as it was, because 32768 is past the
    // 16-bit range.
    if (!fits || value + 1 > std::numeric_limits<std::int16_t>::max())
        return current;
    return std::int16_t(value + 1);
}

} // namespace tallyfold
