// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileOps.h"

#include "services/paths/ModuleAllFolder.h"
#include "services/paths/PathForm.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace tallyfold {

// Builds on the platform's file calls: a single move through FileMover, a folder comparison, and
// the handling of temporary names. The probe that IsSameFolder writes carries the shared prefix,
// so RemoveStaleTemporaries also clears one left by a killed run.
OpResult MoveFileNoReplace(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    OpResult outcome;
    FileMover mover([&outcome](int, OpResult result) { outcome = result; });
    mover.Move(0, source, target, chunkDone);
    mover.Finish();
    return outcome;
}

bool IsSameFolder(const QString& a, const QString& b)
{
    if (IsSameFile(a, b))
        return true;
    if (!FolderExists(WithTrailingSeparator(a)) || !FolderExists(WithTrailingSeparator(b)) ||
        !OnSameFilesystem(a, b))
        return false;
    static unsigned serial = 0;
    // Process id and serial keep probes apart: process 412's first is
    // ".tallyfold-tmp-probe-412-1".
    const QString probe = QLatin1StringView(kTemporaryPrefix) + u"probe-"_s +
                          QString::number(QCoreApplication::applicationPid()) + u'-' +
                          QString::number(++serial);
    if (!WriteFileReplacing(JoinPath(a, probe), {}).ok())
        return false;
    // Looked up through b before the probe is removed through a; the other order would always find
    // nothing.
    const bool seen = FileLength(JoinPath(b, probe)).ok();
    RemoveFile(JoinPath(a, probe));
    return seen;
}

bool IsTemporaryName(const QString& name)
{
    return name.startsWith(QLatin1StringView(kTemporaryPrefix));
}

void RemoveStaleTemporaries(const QString& folder)
{
    // Hidden is needed because the prefix starts with a dot.
    const QStringList names = QDir(folder).entryList({QLatin1StringView(kTemporaryPrefix) + u'*'},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // QDir matches name filters without regard to case by default; this exact check spares a
        // file whose prefix differs in case.
        if (IsTemporaryName(name))
            RemoveFile(JoinPath(folder, name));
    }
}

} // namespace tallyfold
