// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"

namespace tallyfold {

// Fixes the path rules for systems where an absolute path begins with '/' and none counts as a
// network path.
const QChar kPathSeparator = u'/';

bool IsRootedPath(const QString& path)
{
    return path.startsWith(kPathSeparator);
}

bool IsNetworkPath(const QString& path)
{
    Q_UNUSED(path);
    return false;
}

} // namespace tallyfold
