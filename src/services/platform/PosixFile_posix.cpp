// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/PosixFile_posix.h"

#include "services/names/FileNames.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tallyfold::posix {

OpResult Outcome(int result)
{
    return {result == 0 ? 0 : LastErrno()};
}

QString UserName(uid_t uid)
{
    passwd entry{};
    passwd* found = nullptr;
    // The strings of entry point into buffer, so the name is copied out before it goes. An unknown
    // uid leaves found null with a result of 0, and 1000 then shows as "1000".
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return FileNameFromBytes(QByteArray(found->pw_name));
    return QString::number(uid);
}

QByteArray Native(const QString& path)
{
    return FileNameToBytes(path);
}

QByteArray FolderOf(const QByteArray& path)
{
    // A name without a folder lies in the working one, as the system reads it.
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    if (slash > 0)
        return path.left(slash);
    return slash == 0 ? QByteArray("/") : QByteArray(".");
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            Close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        Close(fd_);
}

int Descriptor::close()
{
    // fd_ becomes -1 before the close, so the destructor does not close the number again, which
    // may by then belong to another file.
    return Close(std::exchange(fd_, -1));
}

// Unlike the overload it calls first, this one returns the errno itself.
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (RenameNoReplace(from.constData(), to.constData()) == 0)
        return 0;
    // The filesystem or the kernel lacks the no-replace flag. link also refuses an existing
    // target, so link and unlink stand in for the rename; if the unlink fails, the file keeps both
    // names.
    if (errno != EINVAL && errno != ENOSYS)
        return LastErrno();
    if (Link(from.constData(), to.constData()) == 0)
        return Unlink(from.constData()) == 0 ? 0 : LastErrno();
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return LastErrno();
    FileStatus existing{};
    // A hard link cannot be made here either. Lstat rather than Stat, so that a dangling link at
    // the target counts as existing too.
    if (Lstat(to.constData(), &existing) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return LastErrno();
    return Rename(from.constData(), to.constData()) == 0 ? 0 : LastErrno();
}

OpResult BestEffort(int result)
{
    if (result == 0 || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP)
        return {};
    return {LastErrno()};
}

OpResult WriteAll(int fd, const char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        // A write may take fewer bytes than asked: of 10, after 4 are taken, the next call gets
        // data + 4 and 6.
        const ssize_t put = Write(fd, data + done, size - done);
        if (put < 0)
            return {LastErrno()};
        done += size_t(put);
    }
    return {};
}

OpResult OpenRegular(const QByteArray& path, Descriptor& fd, FileStatus& info, int flags)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the type is then
    // checked on the open descriptor. A refused file stays open in fd until its Descriptor lets
    // go.
    fd = Descriptor(Open(path.constData(), O_RDONLY | O_NONBLOCK | flags));
    if (!fd.valid())
        return {LastErrno()};
    if (Fstat(fd.get(), &info) != 0)
        return {LastErrno()};
    if (S_ISDIR(info.st_mode))
        return {EISDIR};
    if (!S_ISREG(info.st_mode))
        return {EINVAL};
    return {};
}

PendingFile::PendingFile(const QByteArray& target)
    : folder_(FolderOf(target)),
      targetName_(FileNameFromBytes(target.mid(target.lastIndexOf('/') + 1)))
{
    fd_ = Descriptor(OpenUnnamed(folder_.constData(), 0666));
    // These say that O_TMPFILE is not supported, EISDIR being an older kernel's answer; a file
    // with a temporary name is used instead.
    if (!fd_.valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd_ = CreateNamed();
    if (!fd_.valid())
        error_ = LastErrno();
}

PendingFile::~PendingFile()
{
    if (!tempPath_.isEmpty())
        Unlink(tempPath_.constData());
}

OpResult PendingFile::Publish(const QByteArray& target, bool replace)
{
    if (tempPath_.isEmpty()) {
        if (LinkFd(fd_.get(), target.constData()) == 0)
            return {};
        if (errno != EEXIST || !replace)
            return {LastErrno()};
        // Name the unnamed file first, then rename it over the target.
        if (!LinkUnderTemporaryName())
            return {LastErrno()};
    }
    if (replace) {
        if (Rename(tempPath_.constData(), target.constData()) != 0)
            return {LastErrno()};
    } else if (const int error = RenameNoReplace(tempPath_, target); error != 0) {
        return {error};
    }
    tempPath_.clear();
    return {};
}

bool PendingFile::onFuse() const
{
    static QByteArray folder;
    static bool fuse = false;
    // The answer is kept for the last folder asked about. folder_ is never empty, so the first
    // call does ask.
    if (folder_ != folder) {
        fuse = FilesystemType(fd_.get()) == kFuseMagic;
        folder = folder_;
    }
    return fuse;
}

OpResult PendingFile::NameTemporarily()
{
    if (!tempPath_.isEmpty() || LinkUnderTemporaryName())
        return {};
    return {LastErrno()};
}

OpResult PendingFile::Close()
{
    return {fd_.close() == 0 ? 0 : LastErrno()};
}

Descriptor PendingFile::CreateNamed()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = NextTemporaryName();
        Descriptor fd(Open(tempPath_.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666));
        if (fd.valid())
            return fd;
        if (errno != EEXIST)
            break;
    }
    // After EEXIST tempPath_ names someone else's file, so it must be cleared or the destructor
    // would unlink it. errno is kept across that for the constructor to read.
    const int error = errno;
    tempPath_.clear();
    errno = error;
    return Descriptor();
}

bool PendingFile::LinkUnderTemporaryName()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = NextTemporaryName();
        if (LinkFd(fd_.get(), path.constData()) == 0) {
            tempPath_ = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

QByteArray PendingFile::NextTemporaryName() const
{
    static unsigned serial = 0;
    return folder_ + '/' + Native(TemporaryNameFor(targetName_, ::getpid(), ++serial));
}

OpResult Finalize(PendingFile& out, const QByteArray& name, Durability durability)
{
    const bool synced = durability == Durability::Synced;
    // The contents reach the disk before the name does, so a crash cannot leave the name on
    // unwritten data.
    if (synced && Fsync(out.fd()) != 0)
        return {LastErrno()};
    if (const OpResult published = out.Publish(name, true); !published.ok())
        return published;
    if (const OpResult closed = out.Close(); !closed.ok()) {
        // close can be where a write error first shows, so the file just published is taken away.
        Unlink(name.constData());
        return closed;
    }
    if (synced) {
        // The new name is an entry in the folder, which needs its own sync. A failure here leaves
        // the file published.
        const Descriptor folder(Open(FolderOf(name).constData(), O_RDONLY | O_DIRECTORY));
        if (!folder.valid() || Fsync(folder.get()) != 0)
            return {LastErrno()};
    }
    return {};
}

} // namespace tallyfold::posix
