// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/TemporaryFiles.h"

#include "services/paths/PathForm.h"
#include "services/platform/WholeFiles.h"

#include <QDir>

namespace tallyfold {

bool IsTemporaryName(const QString& name)
{
    return name.startsWith(QLatin1StringView(kTemporaryPrefix));
}

void RemoveStaleTemporaries(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QLatin1StringView(kTemporaryPrefix) + u'*'},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // One that stays is hidden and harms nothing; the next run tries again.
        if (IsTemporaryName(name))
            (void)RemoveFile(JoinPath(folder, name));
    }
}

} // namespace tallyfold
