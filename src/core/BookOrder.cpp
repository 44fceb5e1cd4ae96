// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BookOrder.h"

#include "core/BookNaming.h"
#include "services/FileNames.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

QString BookOrderText(const AppState& state, const QString& bookName, const QString& digitCount,
                      const QString& extension)
{
    AppState planned = state; // the run plans into the state; this look must not
    PlanTargets(planned, digitCount, extension);
    QString text;
    text.reserve(qsizetype(planned.FileCount) * 40);
    for (int i = 0; i < planned.FileCount; ++i)
        text += planned.TargetNames.at(i) + u"  ←  "_s +
                ShownFileName(planned.SourceFiles.value(i)) + u'\n';
    text += u"\nПлей лист: "_s + PlaylistName(bookName) +
            (planned.Options.PlayInside == 1 ? u" в папке книги"_s : u" в папке результатов"_s);
    return text;
}

} // namespace tallyfold
