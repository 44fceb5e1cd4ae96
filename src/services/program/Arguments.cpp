// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/program/Arguments.h"

#include "services/paths/FuncDelSlesh.h"
#include "services/paths/PathForm.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/ModuleAllFolder.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

// Turns what the user hands over into paths: PathArgument accepts a lone argument, and
// FolderToOpen finds the folder to show for a path.
QString PathArgument(const QStringList& arguments)
{
    if (arguments.size() != 1 || arguments.first() == u"1"_s)
        return {};
    return AbsolutePath(arguments.first());
}

QString FolderToOpen(const QString& path)
{
    const QString absolute = AbsolutePath(path);
    const QString folder = WithTrailingSeparator(absolute);
    if (FolderExists(folder))
        return folder;
    // No folder is there, so a stamp means a file, whose parent opens.
    return StampOf(absolute).ok() ? ParentFolder(folder) : QString();
}

} // namespace tallyfold
