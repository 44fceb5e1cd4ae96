// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"
#include "services/platform/WidePath.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

std::wstring WidePath(const QString& path)
{
    QString native = ProgramPath(path);
    // MAX_PATH less room for a file name that a call may add.
    constexpr qsizetype kShortLimit = 248;
    if (native.size() >= kShortLimit && native.size() > 2 && native.at(1) == u':' &&
        native.at(2) == u'\\')
        native.prepend(u"\\\\?\\"_s);
    return native.toStdWString();
}

QString FromWidePath(const wchar_t* path)
{
    QString text = QString::fromWCharArray(path);
    if (text.startsWith(u"\\\\?\\"_s) && text.size() > 6 && text.at(5) == u':')
        text.remove(0, 4);
    return text;
}

} // namespace tallyfold
