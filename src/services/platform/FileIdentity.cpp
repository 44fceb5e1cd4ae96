// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FileIdentity.h"

#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace tallyfold {

QString RealPath(const QString& path)
{
    // Not cleaned first: ".." after a link climbs from where the link leads.
    QString head = IsRootedPath(path) ? path : JoinPath(ProgramPath(QDir::currentPath()), path);
    while (head.size() > 1 && head.endsWith(kPathSeparator))
        head.chop(1);
    QStringList tail;
    for (;;) {
        const QString resolved = ResolvedPath(head);
        if (!resolved.isEmpty())
            return AbsolutePath(tail.isEmpty() ? resolved
                                               : JoinPath(resolved, tail.join(kPathSeparator)));
        const qsizetype cut = head.lastIndexOf(kPathSeparator);
        if (cut < 0 || cut + 1 == head.size())
            return AbsolutePath(path); // not even the root resolves
        tail.prepend(head.mid(cut + 1));
        // The root keeps its separator ("/", "C:\").
        head.truncate(head.lastIndexOf(kPathSeparator, cut - 1) < 0 ? cut + 1 : cut);
    }
}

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
