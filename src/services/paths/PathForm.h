// SPDX-License-Identifier: GPL-3.0-or-later
// How the program writes folder paths: absolute, with the system's separator
// ('/' here, '\' on Windows) and a trailing one.
#pragma once

#include <QString>

namespace tallyfold {

extern const QChar kPathSeparator;

// A path the program may use as a folder of its own: an absolute one ("/…";
// on Windows a drive path, whose third character is '\').
bool IsRootedPath(const QString& path);

// Whether path begins with a separator where drive paths do not: on Windows
// a network path ("\\server\share\"), whose parent is itself. Never on
// Linux, where every absolute path begins with '/'.
bool IsNetworkPath(const QString& path);

// folder + name with exactly one separator between them, whether or not folder
// already ends with one.
QString JoinPath(const QString& folder, const QString& name);

// The folder path with exactly one trailing separator.
QString WithTrailingSeparator(const QString& folder);

// The folder path without a trailing separator, as a title or a label shows
// it; a root keeps the one the system writes: "/", "C:\".
QString WithoutTrailingSeparator(const QString& folder);

// A path as Qt gives it ('/' on every system) in the program's form.
QString ProgramPath(const QString& qtPath);

// path made absolute and clean ("." and ".." resolved), in the program's form.
QString AbsolutePath(const QString& path);

} // namespace tallyfold
