// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/BookLock.h"

#include "services/paths/PathForm.h"
#include "services/platform/FileIdentity.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace tallyfold {

QString BookLockName(const QString& bookFolder)
{
    // The folder as the system finds it, links resolved: the run writes
    // through them. A book folder still to be made counts by the real path
    // of its nearest existing parent.
    const QString folder = RealPath(bookFolder);
    // Lone surrogates (names that are not UTF-8) stay as they are in both.
    const QByteArray key =
        folder.toCaseFolded().toUtf8() + '\0' + VolumeIdentity(bookFolder).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return u"tallyfold-book-"_s + QString::fromLatin1(digest.left(32)) + u".lock"_s;
}

QString BookLockPath(const QString& bookFolder)
{
    return JoinPath(LockFolder(), BookLockName(bookFolder));
}

} // namespace tallyfold
