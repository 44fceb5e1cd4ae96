// The M3U playlist of a book: its text, its place and its writing.
#pragma once

#include "core/AppState.h"

#include <QString>

namespace tallyfold {

// "#EXTM3U" and one line per target name, CR LF between lines, no final CR LF;
// entries lead into the book folder ("Book7\0001.gkf") unless PlayInside is 1.
QString PlaylistText(const AppState& state, const QString& bookName);

// Inside the book folder when PlayInside is 1, else in the result folder.
QString PlaylistPath(const AppState& state, const QString& bookName);

// Writes the playlist in CP1251; a file that cannot be written is not
// reported, and the run goes on.
void WritePlaylist(const AppState& state, const QString& bookName);

} // namespace tallyfold
