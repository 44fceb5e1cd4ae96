// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/AllCorrector.h"

#include "services/PathForm.h"

#include <QCoreApplication>

namespace tallyfold {

QString AppFolder()
{
    QString folder = ProgramPath(QCoreApplication::applicationDirPath());
    // A folder that already ends with the separator, such as "/", stays as it is rather than
    // gaining a second one.
    if (!folder.endsWith(kPathSeparator))
        folder += kPathSeparator;
    return folder;
}

} // namespace tallyfold
