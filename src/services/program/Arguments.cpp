// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/program/Arguments.h"

#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

QString FolderArgument(const QStringList& arguments)
{
    if (arguments.size() != 1 || arguments.first() == u"1"_s)
        return {};
    const QString folder = WithTrailingSeparator(AbsolutePath(arguments.first()));
    return FolderExists(folder) ? folder : QString();
}

} // namespace tallyfold
