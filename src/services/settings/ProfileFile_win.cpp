// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/QFileErrno.h"
#include "services/settings/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace tallyfold {

bool AnsiProfiles()
{
    return true;
}

OpResult MayRewrite(const QString& file)
{
    // The read-only attribute is what says so here.
    const QFileInfo info(file);
    return {info.exists() && !info.isWritable() ? EACCES : 0};
}

OpResult RewriteInPlace(const QString& file, const QByteArray& bytes)
{
    QFile direct(file);
    // WriteOnly would create a missing file, so its absence is reported first.
    if (!direct.exists())
        return {ENOENT};
    // Truncate empties the file before the write, so a later failure leaves it cut short; flush
    // brings errors of buffered bytes into this result.
    if (!direct.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        direct.write(bytes) != bytes.size() || !direct.flush())
        return {QFileErrno(direct)};
    return {};
}

} // namespace tallyfold
