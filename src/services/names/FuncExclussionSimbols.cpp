// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FuncExclussionSimbols.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

QString FindForbiddenChar(const QString& text)
{
    static const QString forbidden = u"*\\|<>:\"?/"_s;
    for (const QChar ch : text) {
        // Control characters too: a line break in a name splits every playlist entry.
        if (forbidden.contains(ch) || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return QString(ch);
    }
    return {};
}

} // namespace tallyfold
