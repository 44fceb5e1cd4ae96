// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"
#include "services/platform/FailureReason.h"
#include "services/platform/HeldFolder.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

bool SameInode(const posix::FileStatus& a, const posix::FileStatus& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

struct HeldFolder::Hold
{
    posix::Descriptor fd;
    posix::FileStatus opened{};
};

HeldFolder::HeldFolder() = default;
HeldFolder::~HeldFolder() = default;
HeldFolder::HeldFolder(HeldFolder&&) noexcept = default;
HeldFolder& HeldFolder::operator=(HeldFolder&&) noexcept = default;

namespace {

// Whether what stands at path (a link or a folder) is the user's, or the
// owner's of the folder that holds it; else its owner is told.
int TrustedEntry(const QByteArray& path, posix::FileStatus& entry, QString* owner)
{
    if (posix::Lstat(path.constData(), &entry) != 0)
        return LastErrno();
    posix::FileStatus parent{};
    if (posix::Stat(posix::FolderOf(path).constData(), &parent) != 0)
        return LastErrno();
    if (entry.st_uid == ::geteuid() || entry.st_uid == parent.st_uid)
        return 0;
    if (owner)
        *owner = posix::UserName(entry.st_uid);
    return kForeignEntry;
}

} // namespace

Result<HeldFolder> HeldFolder::Open(const QString& folder, LastName last, QString* owner)
{
    const QByteArray path = posix::Native(folder);
    posix::FileStatus entry{};
    if (last == LastName::Trusted)
        if (const int trusted = TrustedEntry(path, entry, owner); trusted != 0)
            return Result<HeldFolder>::Failure(trusted);
    // O_PATH: a folder the user may write but not list is still held.
    const int flags = O_PATH | (last == LastName::NoLink ? O_NOFOLLOW : 0);
    auto hold = std::make_unique<Hold>();
    hold->fd = posix::Descriptor(posix::Openat(AT_FDCWD, path.constData(), flags));
    if (!hold->fd.valid())
        return Result<HeldFolder>::Failure(LastErrno());
    if (posix::Fstat(hold->fd.get(), &hold->opened) != 0)
        return Result<HeldFolder>::Failure(LastErrno());
    if (S_ISLNK(hold->opened.st_mode))
        return Result<HeldFolder>::Failure(ELOOP);
    if (!S_ISDIR(hold->opened.st_mode))
        return Result<HeldFolder>::Failure(ENOTDIR);
    // The entry judged is the one opened: swapped meanwhile, it is judged again.
    if (posix::FileStatus again{};
        last == LastName::Trusted &&
        (posix::Lstat(path.constData(), &again) != 0 || !SameInode(again, entry)))
        return Result<HeldFolder>::Failure(kFolderReplaced);
    // "/proc/self/fd/N" where /proc reaches the folder held, else its name.
    const QString throughFd = u"/proc/self/fd/"_s + QString::number(hold->fd.get());
    posix::FileStatus reached{};
    const bool viaFd = posix::Stat(posix::Native(throughFd).constData(), &reached) == 0 &&
                       SameInode(reached, hold->opened);
    HeldFolder held;
    held.hold_ = std::move(hold);
    held.shown_ = folder;
    held.reached_ = viaFd ? throughFd : folder;
    return held;
}

FolderMark HeldFolder::mark() const
{
    if (!hold_)
        return {};
    return {std::uint64_t(hold_->opened.st_dev), std::uint64_t(hold_->opened.st_ino)};
}

OpResult HeldFolder::Check() const
{
    if (!hold_)
        return {ENOENT};
    posix::FileStatus now{};
    // A FUSE server gone says ENOTCONN here; a card the kernel lost fails
    // the next write with EIO.
    if (posix::Fstat(hold_->fd.get(), &now) != 0)
        return {LastErrno()};
    if (reached_ != shown_)
        return {}; // reached through the descriptor: the name no longer matters
    posix::FileStatus named{};
    if (posix::Stat(posix::Native(shown_).constData(), &named) != 0 ||
        !SameInode(named, hold_->opened))
        return {ENODEV};
    return {};
}

} // namespace tallyfold
