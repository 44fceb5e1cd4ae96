// SPDX-License-Identifier: GPL-3.0-or-later
// The M3U playlist of a book: its text, its place and its writing.
#pragma once

#include "core/AppState.h"
#include "core/RunFolders.h"
#include "services/platform/Result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tallyfold {

// "#EXTM3U" and one line per target name, CR LF between lines, no final CR LF;
// entries lead into the book folder ("Book7\0001.gkf") unless PlayInside is 1.
QString PlaylistText(const AppState& state, const QString& bookName, const QStringList& targets);

// Inside the book folder when PlayInside is 1, else in the result folder.
QString PlaylistPath(const AppState& state, const QString& bookName);

// PlaylistPath as the run's held folders reach it: for system calls only.
QString ReachedPlaylistPath(const AppState& state, const QString& bookName,
                            const RunFolders& folders);

// The book that the playlist standing at bookName's playlist path lists
// ("Book7" of "Book7\0001.gkf"), when it lists a book beside it; empty
// when there is none, it is inside the book, or it says no name.
QString PlaylistOwner(const AppState& state, const QString& bookName);

// The target names ("0001.gkf") the playlist at path lists, when it is one
// this run would write for bookName: "#EXTM3U", then only entries that lead
// into the book (or, with PlayInside, bare names). Nothing for any other file.
// path: PlaylistPath, or as the run's held folders reach it.
std::optional<QStringList> PlaylistTargets(const AppState& state, const QString& bookName,
                                           const QString& path);

// Writes the playlist of targets (the files that arrived) in CP1251, ended by
// CR LF, replacing an earlier one (and a link at its name) at once; it is on
// the medium when the call returns. It goes into the run's held folders: a
// card pulled meanwhile fails it, rather than let it land in the bare mount
// point.
OpResult WritePlaylist(const AppState& state, const QString& bookName, const QStringList& targets,
                       const RunFolders& folders);

} // namespace tallyfold
