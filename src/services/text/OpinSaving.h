// SPDX-License-Identifier: GPL-3.0-or-later
// ReadTextFile and WriteTextFile: whole text files.
#pragma once

#include "services/platform/Result.h"
#include "services/platform/WholeFiles.h"

#include <QString>

namespace tallyfold {

// The file's lines, each followed by CR LF (a line ends at CR LF or a lone CR;
// a lone LF stays inside its line). Decoded as UTF-8 when valid, else CP1251.
// Empty for a missing file, a folder or a hidden file; fails with the errno
// when an existing file cannot be read.
Result<QString> ReadTextFile(const QString& path);

// Makes text in CP1251 followed by one CR LF the whole content of path. The
// text goes to a file of ours in path's folder that then replaces path, so
// path never holds part of it; a link at path's name is replaced, never
// followed. Fails with the errno, leaving path as it was.
OpResult WriteTextFile(const QString& path, const QString& text,
                       Durability durability = Durability::Cached);

} // namespace tallyfold
