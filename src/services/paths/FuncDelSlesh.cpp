// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/FuncDelSlesh.h"

#include "services/paths/PathForm.h"

#include <QStringList>

namespace tallyfold {

// Finds the folder one level up from the text alone, without asking the filesystem.
QString ParentFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (IsNetworkPath(path))
        return path;
    // /a/b/ splits into an empty piece, a, b and an empty piece; the last two are dropped.
    const QStringList pieces = path.split(kPathSeparator);
    QString parent;
    for (qsizetype i = 0; i + 2 < pieces.size(); ++i)
        parent += pieces.at(i) + kPathSeparator;
    return parent;
}

} // namespace tallyfold
