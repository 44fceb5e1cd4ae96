// SPDX-License-Identifier: GPL-3.0-or-later
// ReadTextFile and WriteTextFile: whole text files.
#pragma once

#include <QString>

namespace tallyfold {

// The file's lines, each followed by CR LF (a line ends at CR LF or a lone CR;
// a lone LF stays inside its line). Decoded as UTF-8 when valid, else CP1251.
// Empty for a missing file, a folder or a hidden file; throws FileError when
// an existing file cannot be read.
QString ReadTextFile(const QString& path);

// Creates or empties path and writes text in CP1251 followed by one CR LF.
// Throws FileError when the file cannot be created or written.
void WriteTextFile(const QString& path, const QString& text);

} // namespace tallyfold
