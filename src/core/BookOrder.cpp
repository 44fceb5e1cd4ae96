// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BookOrder.h"

#include "core/BookNaming.h"
#include "services/names/FileNames.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

QString BookOrderText(const AppState& state, const QString& bookName, const QString& digitCount,
                      const QString& extension, int after)
{
    const int digits = digitCount.toInt();
    QString text;
    text.reserve(qsizetype(state.FileCount) * 40);
    for (int i = 0; i < state.FileCount; ++i)
        text += NumberedName(after + i + 1, digits, extension) + u"  ←  "_s +
                ShownFileName(state.SourceFiles.value(i)) + u'\n';
    text += u"\nПлей лист: "_s + PlaylistName(bookName) +
            (state.Options.PlayInside == 1 ? u" в папке книги"_s : u" в папке результатов"_s);
    return text;
}

} // namespace tallyfold
