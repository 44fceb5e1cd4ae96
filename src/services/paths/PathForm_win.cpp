// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"

namespace tallyfold {

const QChar kPathSeparator = u'\\';

bool IsRootedPath(const QString& path)
{
    // A drive path: letter, colon, backslash. A network path ("\\server\")
    // is no folder of the program's own.
    return path.size() >= 3 && path.at(2) == kPathSeparator;
}

bool IsNetworkPath(const QString& path)
{
    return path.startsWith(kPathSeparator);
}

} // namespace tallyfold
