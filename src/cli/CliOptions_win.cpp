// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

namespace tallyfold::cli {

HelpSystem ThisSystem()
{
    return HelpSystem::Windows;
}

} // namespace tallyfold::cli
