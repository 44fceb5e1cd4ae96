// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SourceTags.h"

#include "core/RunFolders.h"
#include "services/platform/HeldFolder.h"
#include "services/tags/TrackTags.h"

namespace tallyfold {

// Makes one pass over the listing and keeps at most one disc folder open, so neighbouring entries
// of a disc share a single open.
void ReadSourceTags(AppState& state)
{
    const int count = std::max(0, int(state.FileCount));
    state.SourceTags = QVector<TrackTags>(count);
    // The vector is already sized, so an early return leaves an empty entry for each source and
    // indexes still match SourceFiles.
    if (count == 0 || state.SourceFiles.value(0).isEmpty())
        return;
    const Result<HeldFolder> source = HeldFolder::Open(state.SourceDir);
    if (!source.ok() || source.value.mark() != state.SourceListing.mark)
        return;
    QString disc;
    Result<HeldFolder> discHeld = Result<HeldFolder>::Failure(ENOENT);
    for (int i = 0; i < count; ++i) {
        const QString entry = state.SourceFiles.value(i);
        const QString entryDisc = DiscOf(entry);
        if (entryDisc.isEmpty()) {
            state.SourceTags[i] = ReadTrackTags(source.value.Path(entry));
            continue;
        }
        if (entryDisc != disc) {
            disc = entryDisc;
            discHeld = HeldFolder::Open(source.value.Path(disc), LastName::NoLink);
        }
        // With disc "CD1", the entry "CD1/03.mp3" is cut at 4 to "03.mp3". A disc that failed to
        // open is not retried for its following entries.
        if (discHeld.ok())
            state.SourceTags[i] = ReadTrackTags(discHeld.value.Path(entry.mid(disc.size() + 1)));
    }
}

} // namespace tallyfold
