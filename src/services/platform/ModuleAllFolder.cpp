// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ModuleAllFolder.h"

#include "services/paths/PathForm.h"
#include "services/platform/Folders.h"

#include <QFileInfo>

namespace tallyfold {

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (path.endsWith(kPathSeparator))
        return IsFolder(path);
    const QFileInfo entry(path);
    return entry.exists() && !entry.isHidden(); // a dot name here, the hidden flag on Windows
}

} // namespace tallyfold
