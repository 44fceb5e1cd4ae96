// SPDX-License-Identifier: GPL-3.0-or-later
// DisplayReachable: whether the window program has a display to open on.
#pragma once

namespace tallyfold {

// Without a display Qt prints its own message and aborts; a person who ran
// the program from a terminal by mistake should read what to do instead.
bool DisplayReachable(int argc, char** argv);

} // namespace tallyfold
