// SPDX-License-Identifier: GPL-3.0-or-later
// FolderExists: whether a folder (or, without a trailing '/', any entry) exists.
#pragma once

#include <QString>

namespace tallyfold {

// With a trailing '/': true for an existing folder. Without one the last
// component is matched by name, so an existing file of that name counts too.
// Hidden (dot) entries do not count. Never throws.
bool FolderExists(const QString& path);

} // namespace tallyfold
