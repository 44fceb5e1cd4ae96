// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"
#include "services/platform/BookLock.h"
#include "services/platform/FailureReason.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace tallyfold {

using posix::Descriptor;
using posix::FileStatus;

struct BookLock::Held
{
    Descriptor folder; // the lock folder, where the name is removed at the end
    Descriptor file;   // the locked file
    QByteArray name;
    FileStatus info{}; // the locked file's identity
};

namespace {

// Tried again as often when each open finds a file a run that just ended
// had removed; beyond that the book is taken turn after turn: being written.
constexpr int kTakeAttempts = 16;

// A lock folder or file opened, or why it may not serve.
struct Opened
{
    Descriptor fd;
    int error = 0;
    QString owner; // the user named by a lock reason of another user's
    FileStatus info{};
};

// What stands at a name where a folder or a regular file should be: a link
// is never followed, whatever it leads to.
int WrongKind(mode_t mode, bool folderWanted)
{
    if (S_ISLNK(mode))
        return ELOOP;
    if (folderWanted)
        return S_ISDIR(mode) ? 0 : ENOTDIR;
    return S_ISDIR(mode) ? EISDIR : S_ISREG(mode) ? 0 : kNotRegularFile;
}

// Opens name in folder (AT_FDCWD: a path) as a folder or a regular file of
// this user's alone, never through a link; a file is made (0600) if missing.
Opened OpenOwn(int folder, const QByteArray& name, bool folderWanted)
{
    Opened opened;
    const int flags = folderWanted ? O_RDONLY | O_DIRECTORY | O_NOFOLLOW
                                   : O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK;
    opened.fd = Descriptor(posix::Openat(folder, name.constData(), flags, 0600));
    if (!opened.fd.valid()) {
        opened.error = LastErrno();
        // The system's word for a link or a socket there is not the reason;
        // whose it is, when another user's, is.
        FileStatus there{};
        if (posix::LstatAt(folder, name.constData(), &there) != 0)
            return opened;
        if (there.st_uid != ::geteuid()) {
            opened.error = folderWanted ? kLockFolderForeign : kLockFileForeign;
            opened.owner = posix::UserName(there.st_uid);
        } else if (const int kind = WrongKind(there.st_mode, folderWanted); kind != 0) {
            opened.error = kind;
        }
        return opened;
    }
    if (posix::Fstat(opened.fd.get(), &opened.info) != 0)
        opened.error = LastErrno();
    else if (const int kind = WrongKind(opened.info.st_mode, folderWanted); kind != 0)
        opened.error = kind;
    else if (opened.info.st_uid != ::geteuid()) {
        opened.error = folderWanted ? kLockFolderForeign : kLockFileForeign;
        opened.owner = posix::UserName(opened.info.st_uid);
    } else if (folderWanted && (opened.info.st_mode & 077) != 0)
        opened.error = kLockFolderShared;
    if (opened.error != 0)
        opened.fd = Descriptor();
    return opened;
}

QByteArray RuntimeFolder()
{
    // The session's own folder, by the rules of XDG only when absolute.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return runtime.startsWith('/') ? runtime : QByteArray();
}

QByteArray TemporaryLockFolder()
{
    return posix::Native(
        JoinPath(QDir::tempPath(), u"tallyfold-"_s + QString::number(::geteuid())));
}

// The run-time folder when it is the user's alone (it lives in memory);
// else a folder of the user's in the temporary folder (root without a
// session), made if missing, which must be the user's alone too.
Opened OpenLockFolder()
{
    if (const QByteArray runtime = RuntimeFolder(); !runtime.isEmpty()) {
        Opened opened = OpenOwn(AT_FDCWD, runtime, true);
        if (opened.fd.valid())
            return opened;
    }
    const QByteArray folder = TemporaryLockFolder();
    Opened opened = OpenOwn(AT_FDCWD, folder, true);
    if (opened.error != ENOENT)
        return opened;
    if (posix::Mkdirat(AT_FDCWD, folder.constData(), 0700) != 0 && errno != EEXIST) {
        opened.error = LastErrno();
        return opened;
    }
    return OpenOwn(AT_FDCWD, folder, true);
}

bool SameFile(const FileStatus& a, const FileStatus& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in folder still is the file held: a run that ended may have
// removed it between this run's open and its lock.
bool StillNamed(int folder, const QByteArray& name, const FileStatus& held)
{
    FileStatus named{};
    return posix::LstatAt(folder, name.constData(), &named) == 0 && SameFile(named, held);
}

} // namespace

QString LockFolder()
{
    if (const QByteArray runtime = RuntimeFolder(); !runtime.isEmpty())
        if (OpenOwn(AT_FDCWD, runtime, true).fd.valid())
            return WithTrailingSeparator(FileNameFromBytes(runtime));
    return WithTrailingSeparator(FileNameFromBytes(TemporaryLockFolder()));
}

QString VolumeIdentity(const QString& path)
{
    FileStatus info{};
    if (posix::Stat(posix::Native(NearestExistingFolder(path)).constData(), &info) != 0)
        return {};
    return QString::number(major(info.st_dev)) + u':' + QString::number(minor(info.st_dev));
}

BookLock::BookLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}

LockTaken BookLock::Take(const QString& bookFolder)
{
    Opened folder = OpenLockFolder();
    if (!folder.fd.valid())
        return LockTaken::Refused(folder.error, folder.owner);
    const QByteArray name = FileNameToBytes(BookLockName(bookFolder));
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        Opened file = OpenOwn(folder.fd.get(), name, false);
        if (!file.fd.valid())
            return LockTaken::Refused(file.error, file.owner);
        // flock belongs to the open file: it goes with the descriptor, and
        // with the process however it ends.
        if (posix::Flock(file.fd.get(), LOCK_EX | LOCK_NB) != 0)
            return LockTaken::Refused(errno == EWOULDBLOCK ? EWOULDBLOCK : LastErrno());
        if (StillNamed(folder.fd.get(), name, file.info)) {
            auto held = std::make_unique<Held>();
            held->folder = std::move(folder.fd);
            held->file = std::move(file.fd);
            held->name = name;
            held->info = file.info;
            return std::unique_ptr<BookLock>(new BookLock(std::move(held)));
        }
    }
    return LockTaken::Refused(EWOULDBLOCK);
}

BookLock::~BookLock()
{
    // The name goes while the lock is held, so a run that opened the file
    // before sees, once it has the lock, that it is no longer named and
    // takes the new one. Only the file this run holds is removed.
    if (StillNamed(held_->folder.get(), held_->name, held_->info))
        posix::Unlinkat(held_->folder.get(), held_->name.constData());
}

} // namespace tallyfold
