// SPDX-License-Identifier: GPL-3.0-or-later
// ParentFolder: one level up from a folder path.
#pragma once

#include <QString>

namespace tallyfold {

// Splits at '/' and joins all pieces but the last two, each followed by '/':
// /a/b/ -> /a/, /a/ -> /, / -> empty, // -> /, /a/b -> /. Empty gives empty.
QString ParentFolder(const QString& path);

} // namespace tallyfold
