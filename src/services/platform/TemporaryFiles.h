// SPDX-License-Identifier: GPL-3.0-or-later
// Our temporary files: their one name pattern, and the clean-up after a
// killed run.
#pragma once

#include <QString>

namespace tallyfold {

// Only our own temporary files carry this prefix; the dot keeps them out of
// listings on systems where a dot name is hidden.
inline constexpr char kTemporaryPrefix[] = ".tallyfold-tmp-";

// Removes the temporary files that a killed copy or move left in folder.
void RemoveStaleTemporaries(const QString& folder);

// Whether name is one of our temporary files.
bool IsTemporaryName(const QString& name);

} // namespace tallyfold
