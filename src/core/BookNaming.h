// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that turn a book's parameters into names and numbers.
#pragma once

#include "core/AppState.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>

namespace tallyfold {

inline constexpr int kMaxDigitCount = 8;
inline constexpr int kBarFullWidth = 500;
inline constexpr int kMinBookNameLength = 5;

// A run's names and progress steps; entry k-1 belongs to file k.
struct TargetTables
{
    QStringList TargetNames; // "0001.gkf" …
    QVector<std::int32_t> PercentTable;
    QVector<std::int32_t> BarTable;
};

// "0042.gkf": k with zeros in front up to digits (more digits when k needs them).
QString NumberedName(std::int32_t k, int digits, const QString& extension);

// Whether numbers up to last fit in digits ("9999" in four, not 10000).
bool NumbersFit(std::int64_t last, int digits);

// The plan for fileCount files; the last steps are exactly 100 and 500.
TargetTables PlanTargets(std::int32_t fileCount, const QString& digitCount,
                         const QString& extension);

// Gives state the plan of a run that starts now.
void StoreTargetTables(AppState& state, TargetTables plan);

// "Book12" -> "BOOK_012.m3u".
QString PlaylistName(const QString& bookName);

struct BookNameVerdict
{
    enum Kind
    {
        Valid,
        ForbiddenChar,
        TooShort
    };
    Kind kind = Valid;
    QString character; // the forbidden character, for ForbiddenChar
};

BookNameVerdict CheckBookName(const QString& bookName);

// One character, a digit from the number of decimal digits of fileCount to 8.
bool CheckDigitCount(const QString& digitCount, std::int32_t fileCount);

enum class StepKey
{
    Up,
    Down
};

// The digit count after Up or Down, or nullopt when it does not change (a
// modifier held, a bound reached, a text that is not a number).
std::optional<QString> StepDigitCount(const QString& digitCount, StepKey key, bool modifierHeld,
                                      std::int32_t fileCount);

// "Book" followed by the counter.
QString ProposedBookName(std::int16_t bookCounter);

// The number behind the first four characters of bookName plus one; current
// when that part is no plain decimal number or the result exceeds 16 bits.
std::int16_t NextBookCounter(const QString& bookName, std::int16_t current);

} // namespace tallyfold
