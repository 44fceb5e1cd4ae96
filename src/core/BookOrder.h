// SPDX-License-Identifier: GPL-3.0-or-later
// BookOrderText: the book's order as it will be made, before Start.
#pragma once

#include "core/AppState.h"

#include <QString>

namespace tallyfold {

// One line per source file, "0001.gkf  ←  Глава 1.mp3" (the target under the
// digit count and extension given, the source as shown), an empty line, and
// where the playlist goes: "Плей лист: BOOK_007.m3u в папке результатов" (or
// "… в папке книги"). Planned by the run's own rules; state is not changed.
// after: the files of the finished book the sources are added to.
QString BookOrderText(const AppState& state, const QString& bookName, const QString& digitCount,
                      const QString& extension, int after = 0);

} // namespace tallyfold
