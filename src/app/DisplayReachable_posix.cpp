// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayReachable.h"

#include <QtGlobal>
#include <cstring>

namespace tallyfold {

bool DisplayReachable(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "-display") == 0)
            return true; // Qt's own choice, made on the command line
    }
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

} // namespace tallyfold
