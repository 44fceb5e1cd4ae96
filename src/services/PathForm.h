// SPDX-License-Identifier: GPL-3.0-or-later
// How the program writes folder paths: absolute, with '/' and a trailing '/'.
#pragma once

#include <QString>

namespace tallyfold {

inline constexpr QChar kPathSeparator = u'/';

// A path the program may use as a folder of its own: an absolute one.
bool IsRootedPath(const QString& path);

// folder + name with exactly one separator between them, whether or not folder
// already ends with one.
QString JoinPath(const QString& folder, const QString& name);

// The folder path with exactly one trailing separator.
QString WithTrailingSeparator(const QString& folder);

} // namespace tallyfold
