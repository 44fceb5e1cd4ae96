// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/program/ProgramInfo.h"

#include "Version.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

// Joins the caller's program name, the constants of Version.h and a fixed Russian licence notice.
// The TALLYFOLD_ macros must be string literals, since QStringLiteral builds its text at compile
// time.
QString VersionText(const QString& program)
{
    return program + u" ("_s + QStringLiteral(TALLYFOLD_PRODUCT) + u") "_s +
           QStringLiteral(TALLYFOLD_VERSION) + u"\n"_s + QStringLiteral(TALLYFOLD_COPYRIGHT) +
           u"\nЛицензия GPLv3+: GNU GPL версии 3 или более поздней "
           u"<https://gnu.org/licenses/gpl.html>.\n"
           u"Это свободное ПО: вы можете изменять и распространять его.\n"
           u"Нет НИКАКИХ ГАРАНТИЙ в пределах, допускаемых законом."_s;
}

} // namespace tallyfold
