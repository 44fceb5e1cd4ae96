// SPDX-License-Identifier: GPL-3.0-or-later
// Folders: making one, removing an empty one, telling one from a file.
#pragma once

#include "services/platform/Result.h"

#include <QString>

namespace tallyfold {

// Makes one folder level.
OpResult MakeFolder(const QString& path);

// Removes a folder only when it is empty.
OpResult RemoveEmptyFolder(const QString& path);

// Whether path names a folder (links followed), its name taken as the bytes a
// file name carries (a CP1251 name from a Windows archive is found).
bool IsFolder(const QString& path);

} // namespace tallyfold
