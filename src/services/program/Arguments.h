// SPDX-License-Identifier: GPL-3.0-or-later
// ProgramArguments: the command line after the program's name.
#pragma once

#include <QStringList>

namespace tallyfold {

// The arguments after the program's name, as file names travel: on POSIX the
// bytes given (a folder name that is not UTF-8 still names its folder), on
// Windows the wide command line. Call it once the application object exists.
QStringList ProgramArguments(int argc, char** argv);

// The one argument that names a path, made absolute; empty when there is
// none. The exact text "1" is never a path: it asks for the start-up beep.
QString PathArgument(const QStringList& arguments);

// The folder a path handed to the program (an argument, a drop) opens: the
// folder itself or a file's folder, absolute, with its trailing separator;
// empty when neither is there.
QString FolderToOpen(const QString& path);

} // namespace tallyfold
