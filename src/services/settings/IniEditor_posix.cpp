// SPDX-License-Identifier: GPL-3.0-or-later
#include "Version.h"
#include "services/paths/PathForm.h"
#include "services/settings/IniEditor.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace tallyfold {

QString ResolveIniPath(const QString& appDir)
{
    const QString fileName = QStringLiteral(TALLYFOLD_PRODUCT ".ini");
    const QString beside = appDir + fileName;
    // A program in a build tree (bin/ beside the build's CMakeCache.txt)
    // keeps its settings there, out of the developer's own.
    const bool inBuildTree = QFileInfo::exists(appDir + QStringLiteral("../CMakeCache.txt"));
    if (QFileInfo::exists(beside) || inBuildTree)
        return beside;
    // An installed program's folder is shared by every user, and root's
    // settings there would be everyone's.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return JoinPath(JoinPath(config, QStringLiteral(TALLYFOLD_PRODUCT)), fileName);
}

} // namespace tallyfold
