// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FileNames.h"
#include "services/program/Arguments.h"

namespace tallyfold {

// Turns each argv entry after the first into text with FileNameFromBytes; argc below 2 gives an
// empty list.
QStringList ProgramArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(FileNameFromBytes(QByteArray(argv[i])));
    return arguments;
}

} // namespace tallyfold
