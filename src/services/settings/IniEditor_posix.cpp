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
    const QString buildTree =
        QFileInfo(QStringLiteral(TALLYFOLD_BUILD_BIN_DIR)).canonicalFilePath();
    if (QFileInfo::exists(beside) ||
        (!buildTree.isEmpty() && QFileInfo(appDir).canonicalFilePath() == buildTree))
        return beside;
    // An installed program's folder is shared by every user, and root's
    // settings there would be everyone's.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return JoinPath(JoinPath(config, QStringLiteral(TALLYFOLD_PRODUCT)), fileName);
}

} // namespace tallyfold
