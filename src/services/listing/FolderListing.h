// SPDX-License-Identifier: GPL-3.0-or-later
// ListRegularFiles and ListSubfolders: the entries of one folder, as the system has them.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <QStringList>

namespace tallyfold {

// The regular files (or links to them) in folder, names as FileNameFromBytes
// gives them, in no particular order. Left out: dot names on POSIX; hidden
// and system files and our own temporary files on Windows. Fails with the
// errno when the folder cannot be read.
Result<QStringList> ListRegularFiles(const QString& folder);

// The folders (or links to them) in folder, left out as ListRegularFiles
// leaves files out, in no particular order.
Result<QStringList> ListSubfolders(const QString& folder);

} // namespace tallyfold
