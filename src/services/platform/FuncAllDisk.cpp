// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FuncAllDisk.h"

#include "services/paths/PathForm.h"

#include <QFileInfo>

namespace tallyfold {

QString NearestExistingFolder(const QString& folder)
{
    QString current = AbsolutePath(folder);
    while (!QFileInfo::exists(current)) {
        const QString parent = ProgramPath(QFileInfo(current).absolutePath());
        if (parent == current || parent.isEmpty())
            break;
        current = parent;
    }
    return current;
}

} // namespace tallyfold
