// SPDX-License-Identifier: GPL-3.0-or-later
// ProgramArguments: the command line after the program's name.
#pragma once

#include <QStringList>

namespace tallyfold {

// The arguments after the program's name, as file names travel: on POSIX the
// bytes given (a folder name that is not UTF-8 still names its folder), on
// Windows the wide command line. Call it once the application object exists.
QStringList ProgramArguments(int argc, char** argv);

// The one argument that names an existing folder, with its trailing
// separator and made absolute; empty when there is none. The exact text "1"
// is never a folder: it asks for the start-up beep.
QString FolderArgument(const QStringList& arguments);

} // namespace tallyfold
