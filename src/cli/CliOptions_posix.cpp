// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

namespace tallyfold::cli {

HelpSystem ThisSystem()
{
    return HelpSystem::Posix;
}

} // namespace tallyfold::cli
