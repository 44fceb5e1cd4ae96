// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PathForm.h"

namespace tallyfold {

bool IsRootedPath(const QString& path)
{
    return path.startsWith(kPathSeparator);
}

QString JoinPath(const QString& folder, const QString& name)
{
    return WithTrailingSeparator(folder) + name;
}

QString WithTrailingSeparator(const QString& folder)
{
    qsizetype end = folder.size();
    // Strips all trailing separators before one is added: "/a//" gives "/a/", while "/" and an
    // empty folder both shrink to nothing and give "/".
    while (end > 0 && folder.at(end - 1) == kPathSeparator)
        --end;
    return folder.left(end) + kPathSeparator;
}

} // namespace tallyfold
