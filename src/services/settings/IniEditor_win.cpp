// SPDX-License-Identifier: GPL-3.0-or-later
#include "Version.h"
#include "services/paths/PathForm.h"
#include "services/platform/TemporaryFiles.h"
#include "services/settings/IniEditor.h"

#include <QFile>

namespace tallyfold {

namespace {

// Whether the program may write its settings in folder: the file itself when
// it is there, else a new file beside it (a folder's read-only flag says
// nothing on Windows; only trying does).
bool MayWriteIn(const QString& folder, const QString& fileName)
{
    QFile existing(JoinPath(folder, fileName));
    if (existing.exists())
        return existing.open(QIODevice::ReadWrite | QIODevice::Append);
    QFile probe(JoinPath(folder, QString::fromLatin1(kTemporaryPrefix) + QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

QString ResolveIniPath(const QString& appDir)
{
    const QString fileName = QStringLiteral(TALLYFOLD_PRODUCT ".ini");
    if (!appDir.isEmpty() && !InstalledCopy(appDir) && MayWriteIn(appDir, fileName))
        return appDir + fileName;
    // Installed (under Program Files too): each user's own copy.
    const QString appData = qEnvironmentVariable("APPDATA");
    return JoinPath(JoinPath(appData, QStringLiteral(TALLYFOLD_PRODUCT)), fileName);
}

} // namespace tallyfold
