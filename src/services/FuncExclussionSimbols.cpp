/*
 * Scans the text from its start and stops at the first hit, so "a:b?" yields ":".
 */
#include "services/FuncExclussionSimbols.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

QString FindForbiddenChar(const QString& text)
{
    static const QString forbidden = u"*\\|<>:\"?/"_s;
    for (const QChar ch : text) {
        if (forbidden.contains(ch))
            return QString(ch);
    }
    return {};
}

} // namespace tallyfold
