// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/BookLock.h"

#include "services/paths/PathForm.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace tallyfold {

QString BookLockPath(const QString& bookFolder)
{
    QString folder = AbsolutePath(bookFolder);
    while (folder.size() > 1 && folder.endsWith(kPathSeparator))
        folder.chop(1);
    // Lone surrogates (names that are not UTF-8) stay as they are in both.
    const QByteArray key =
        folder.toCaseFolded().toUtf8() + '\0' + VolumeIdentity(bookFolder).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return JoinPath(LockFolder(),
                    u"tallyfold-book-"_s + QString::fromLatin1(digest.left(32)) + u".lock"_s);
}

} // namespace tallyfold
