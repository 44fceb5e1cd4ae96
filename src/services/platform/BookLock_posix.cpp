// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"
#include "services/platform/BookLock.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

QString LockFolder()
{
    // The run-time folder is the user's own and lives in memory; the
    // temporary folder serves where there is none (root without a session).
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(FileNameFromBytes(runtime)).exists())
        return WithTrailingSeparator(FileNameFromBytes(runtime));
    return WithTrailingSeparator(QDir::tempPath());
}

QString VolumeIdentity(const QString& path)
{
    posix::FileStatus info{};
    if (posix::Stat(posix::Native(NearestExistingFolder(path)).constData(), &info) != 0)
        return {};
    return QString::number(major(info.st_dev)) + u':' + QString::number(minor(info.st_dev));
}

Result<std::unique_ptr<BookLock>> BookLock::Take(const QString& bookFolder)
{
    using Taken = Result<std::unique_ptr<BookLock>>;
    posix::Descriptor fd(
        posix::Open(posix::Native(BookLockPath(bookFolder)).constData(), O_RDWR | O_CREAT, 0600));
    if (!fd.valid())
        return Taken::Failure(LastErrno());
    // flock belongs to the open file: it goes with the descriptor, and with
    // the process however it ends.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return Taken::Failure(errno == EWOULDBLOCK ? EWOULDBLOCK : LastErrno());
    return std::unique_ptr<BookLock>(new BookLock(fd.release()));
}

BookLock::~BookLock()
{
    // Closing releases the lock; the file stays, since removing it could let
    // a third run lock a new file while a second still holds the old one.
    posix::Close(int(handle_));
}

} // namespace tallyfold
