// SPDX-License-Identifier: GPL-3.0-or-later
// What the POSIX file jobs share: descriptors, the file being written and
// its publishing, and the one rename that never replaces.
#pragma once

#include "services/platform/Result.h"
#include "services/platform/WholeFiles.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>
#include <utility>

namespace tallyfold::posix {

using FileStatus = struct stat;

// The login name of a user, or the number when the system has no name.
QString UserName(uid_t uid);

// Success for a call that returned 0, else its errno.
OpResult Outcome(int result);

// A path as the system takes it (the kept bytes of a name that is not UTF-8).
QByteArray Native(const QString& path);

// The folder that holds path (as the system takes it, see Native).
QByteArray FolderOf(const QByteArray& path);

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a delayed write error is seen; -1 with errno then.
    int close();
    // Hands the descriptor over to a new owner.
    [[nodiscard]] int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Renames from to to without ever replacing to. RENAME_NOREPLACE where the
// filesystem has it; where it is refused (FUSE, old kernels), link + unlink;
// where hard links are refused too (FAT, exFAT), a rename after checking that
// the name is free: only a run of ours writes numbered names in a book folder.
// 0 or the errno.
int RenameNoReplace(const QByteArray& from, const QByteArray& to);

// Writes all size bytes of data to fd, in as many calls as it takes.
OpResult WriteAll(int fd, const char* data, size_t size);

// A mode or time change's outcome: a filesystem that keeps neither (FAT,
// exFAT) refuses with EPERM, ENOSYS or EOPNOTSUPP, which is no failure.
OpResult BestEffort(int result);

// Opens a source for reading and says what it is. O_NONBLOCK: a FIFO or
// device put in its place must fail the file (EINVAL), not hang the run;
// links are followed, so a link gives the data it leads to, unless flags
// hold O_NOFOLLOW (ELOOP then).
OpResult OpenRegular(const QByteArray& path, Descriptor& fd, FileStatus& info, int flags = 0);

// A file being written in the target's folder: unnamed (O_TMPFILE) where the
// filesystem allows it, so that a killed run leaves nothing behind; else
// under a temporary name of ours that says which target it is for. Either
// way it gets the default mode.
class PendingFile
{
public:
    explicit PendingFile(const QByteArray& target); // as the system takes it (Native)
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile(); // removes the temporary name when it never was published

    // Whether the file could be made, and why not.
    OpResult opened() const { return {fd_.valid() ? 0 : error_}; }
    int fd() const { return fd_.get(); }
    // Whether the file has a (temporary) name in the folder already.
    bool named() const { return !tempPath_.isEmpty(); }
    // Whether its folder lies on a FUSE volume; asked of the system once for
    // each new folder, not for every file of a book.
    bool onFuse() const;

    // Gives the file its final name. Without replace an existing target
    // makes it fail with EEXIST; with replace the target is swapped
    // atomically by rename.
    OpResult Publish(const QByteArray& target, bool replace);

    // Gives an unnamed file a temporary name, so that it can be closed
    // before it is published.
    OpResult NameTemporarily();

    // Closes the descriptor now, so that a delayed write error is seen.
    OpResult Close();

private:
    Descriptor CreateNamed();
    bool LinkUnderTemporaryName();
    QByteArray NextTemporaryName() const;

    QByteArray folder_;
    QString targetName_;
    QByteArray tempPath_;
    Descriptor fd_;
    int error_ = 0;
};

// Gives a finished file its final name, replacing what stood there, and
// takes it back when closing reveals a delayed write error. Synced: the data
// before the name, and the name (the folder) before the return.
OpResult Finalize(PendingFile& out, const QByteArray& name, Durability durability);

} // namespace tallyfold::posix
