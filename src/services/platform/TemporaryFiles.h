// SPDX-License-Identifier: GPL-3.0-or-later
// Our temporary files: their one name pattern, and the clean-up after a
// killed run.
#pragma once

#include <QString>

namespace tallyfold {

// Only our own temporary files carry this prefix; the dot keeps them out of
// listings on systems where a dot name is hidden.
inline constexpr char kTemporaryPrefix[] = ".tallyfold-tmp-";

// The name of the serial-th temporary file that process writes to become
// targetName (a name in the same folder): it says which file it was for and
// who wrote it, so that a file shared by several books' runs (the result
// folder) can be told apart.
QString TemporaryNameFor(const QString& targetName, qint64 process, unsigned serial);

// Removes the temporary files that a killed copy or move left in folder.
void RemoveStaleTemporaries(const QString& folder);

// Removes the temporary files that a killed write of target left beside it:
// those named for target, whose writer has ended. Another file's, or one
// still being written (another book's run may write a playlist of the same
// name), stays.
void RemoveStaleTemporariesOf(const QString& target);

// Whether name is one of our temporary files.
bool IsTemporaryName(const QString& name);

} // namespace tallyfold
