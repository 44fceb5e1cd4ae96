// SPDX-License-Identifier: GPL-3.0-or-later
// ReadSourceTags: the tags of a listed book's sources, read once per listing.
#pragma once

#include "core/AppState.h"

namespace tallyfold {

// Fills state.SourceTags, an entry per listed source, through the folder the
// listing read (SourceListing.mark) and each disc held without following a
// link, as the run reaches them. A source that cannot be reached, or a
// source folder that is no longer the one listed, gives no tags.
void ReadSourceTags(AppState& state);

} // namespace tallyfold
