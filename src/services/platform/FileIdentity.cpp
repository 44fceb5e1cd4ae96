// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileIdentity.h"

#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tallyfold {

bool IsSameFolder(const QString& a, const QString& b)
{
    if (IsSameFile(a, b))
        return true;
    if (!FolderExists(WithTrailingSeparator(a)) || !FolderExists(WithTrailingSeparator(b)) ||
        !OnSameFilesystem(a, b))
        return false;
    static unsigned serial = 0;
    const QString probe = QLatin1StringView(kTemporaryPrefix) + u"probe-"_s +
                          QString::number(QCoreApplication::applicationPid()) + u'-' +
                          QString::number(++serial);
    if (!WriteFileReplacing(JoinPath(a, probe), {}).ok())
        return false;
    const bool seen = FileLength(JoinPath(b, probe)).ok();
    // The answer stands either way; a probe left behind is one of our
    // temporary files, which the next run in that folder removes.
    (void)RemoveFile(JoinPath(a, probe));
    return seen;
}

} // namespace tallyfold
