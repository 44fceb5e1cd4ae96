// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileOps.h"

#include "services/paths/PathForm.h"

#include <QDir>

namespace tallyfold {

OpResult MoveFileNoReplace(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    OpResult outcome;
    FileMover mover([&outcome](int, OpResult result) { outcome = result; });
    mover.Move(0, source, target, chunkDone);
    mover.Finish();
    return outcome;
}

bool IsTemporaryName(const QString& name)
{
    return name.startsWith(QLatin1StringView(kTemporaryPrefix));
}

void RemoveStaleTemporaries(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QLatin1StringView(kTemporaryPrefix) + u'*'},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (IsTemporaryName(name))
            RemoveFile(JoinPath(folder, name));
    }
}

} // namespace tallyfold
