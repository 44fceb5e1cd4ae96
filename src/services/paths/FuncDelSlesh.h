// SPDX-License-Identifier: GPL-3.0-or-later
// ParentFolder: one level up from a folder path.
#pragma once

#include <QString>

namespace tallyfold {

// Splits at the separator (kPathSeparator) and joins all pieces but the last
// two, each followed by it: /a/b/ -> /a/, /a/ -> /, / -> empty, // -> /,
// /a/b -> /; on Windows C:\a\ -> C:\, and a network path (\\server\share\)
// comes back unchanged. Empty gives empty.
QString ParentFolder(const QString& path);

} // namespace tallyfold
