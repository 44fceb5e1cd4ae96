// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/PosixCalls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tallyfold::posix {

namespace {

// The hook lives in a local static, built on first use, so it is ready whatever order other
// statics start in.
FaultHook& Hook()
{
    static FaultHook hook;
    return hook;
}

// True when the hook makes this call fail; errno is then set.
bool Injected(Call call)
{
    // Calling an empty std::function would throw, so this test is what lets calls through when no
    // hook is set.
    if (!Hook())
        return false;
    const int error = Hook()(call);
    if (error == 0)
        return false;
    // Callers read errno after a -1 or nullptr, so an injected failure looks to them like one from
    // the kernel.
    errno = error;
    return true;
}

// Repeats a call that a signal interrupted.
template <typename Call> ssize_t RetryInterrupted(Call call)
{
    ssize_t n;
    do {
        // Only a negative result with EINTR repeats; a short count goes back as it is, so a caller
        // that needs all its bytes must loop, as WriteAll does.
        n = call();
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

void SetFaultHook(FaultHook hook)
{
    Hook() = std::move(hook);
}

int Open(const char* path, int flags, mode_t mode)
{
    return Injected(Call::Open) ? -1 : ::open(path, flags | O_CLOEXEC, mode);
}

int OpenUnnamed(const char* folder, mode_t mode)
{
    // The file has no name and vanishes with its last descriptor unless LinkFd gives it one.
    // O_EXCL must stay out of these flags, since it would forbid that link.
    return Injected(Call::OpenUnnamed) ? -1
                                       : ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

ssize_t Read(int fd, void* buffer, size_t size)
{
    if (Injected(Call::Read))
        return -1;
    return RetryInterrupted([&] { return ::read(fd, buffer, size); });
}

off_t Seek(int fd, off_t offset)
{
    // Seek and Pread have no Call value of their own: a hook that fails Read fails them too.
    return Injected(Call::Read) ? -1 : ::lseek(fd, offset, SEEK_SET);
}

ssize_t Pread(int fd, void* buffer, size_t size, off_t offset)
{
    if (Injected(Call::Read))
        return -1;
    return RetryInterrupted([&] { return ::pread(fd, buffer, size, offset); });
}

ssize_t Write(int fd, const void* buffer, size_t size)
{
    if (Injected(Call::Write))
        return -1;
    return RetryInterrupted([&] { return ::write(fd, buffer, size); });
}

ssize_t CopyFileRange(int in, int out, size_t size)
{
    if (Injected(Call::CopyFileRange))
        return -1;
    // Null offsets make both files' own positions advance, so repeated calls carry on where the
    // last one stopped.
    return RetryInterrupted([&] { return ::copy_file_range(in, nullptr, out, nullptr, size, 0); });
}

ssize_t SendFile(int in, int out, size_t size)
{
    if (Injected(Call::SendFile))
        return -1;
    return RetryInterrupted([&] { return ::sendfile(out, in, nullptr, size); });
}

int Fstat(int fd, struct stat* info)
{
    return Injected(Call::Fstat) ? -1 : ::fstat(fd, info);
}

int Stat(const char* path, struct stat* info)
{
    return Injected(Call::Stat) ? -1 : ::stat(path, info);
}

int Lstat(const char* path, struct stat* info)
{
    return Injected(Call::Lstat) ? -1 : ::lstat(path, info);
}

int MountId(const char* path, unsigned long long* id)
{
    if (Injected(Call::Statx))
        return -1;
    struct statx info
    {
    };
    if (::statx(AT_FDCWD, path, 0, STATX_MNT_ID, &info) != 0)
        return -1;
    // statx can succeed without filling in the mount id; the mask tells. errno is set by hand
    // because no call failed.
    if ((info.stx_mask & STATX_MNT_ID) == 0) {
        errno = ENOSYS;
        return -1;
    }
    *id = info.stx_mnt_id;
    return 0;
}

int Fchmod(int fd, mode_t mode)
{
    return Injected(Call::Fchmod) ? -1 : ::fchmod(fd, mode);
}

int Futimens(int fd, const struct timespec times[2])
{
    return Injected(Call::Futimens) ? -1 : ::futimens(fd, times);
}

int Fsync(int fd)
{
    return Injected(Call::Fsync) ? -1 : ::fsync(fd);
}

int Syncfs(int fd)
{
    return Injected(Call::Syncfs) ? -1 : ::syncfs(fd);
}

long FilesystemType(int fd)
{
    struct statfs info
    {
    };
    if (Injected(Call::Fstatfs) || ::fstatfs(fd, &info) != 0)
        return -1;
    return long(info.f_type);
}

int Close(int fd)
{
    // Linux releases the descriptor even when close reports an error.
    const int result = ::close(fd);
    // Injected comes after the real close, so a test's failure still releases the descriptor, and
    // errno is then the injected one.
    return Injected(Call::Close) ? -1 : result;
}

int Rename(const char* from, const char* to)
{
    return Injected(Call::Rename) ? -1 : ::rename(from, to);
}

int RenameNoReplace(const char* from, const char* to)
{
    return Injected(Call::Renameat2) ? -1
                                     : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int Link(const char* from, const char* to)
{
    return Injected(Call::Link) ? -1 : ::link(from, to);
}

int LinkFd(int fd, const char* to)
{
    if (Injected(Call::Linkat))
        return -1;
    // AT_EMPTY_PATH names the file straight from its descriptor, where the
    // kernel allows it the caller (CAP_DAC_READ_SEARCH); naming it through
    // /proc needs no privilege but costs a lookup in procfs every time. Once
    // refused, the /proc path it is.
    static std::atomic<bool> emptyPathRefused = false;
    const bool tryEmptyPath = !emptyPathRefused.load(std::memory_order_relaxed);
    if (tryEmptyPath) {
        if (::linkat(fd, "", AT_FDCWD, to, AT_EMPTY_PATH) == 0)
            return 0;
        // These three can mean that AT_EMPTY_PATH was refused, so /proc gets its try. Anything
        // else, such as EEXIST, is the answer itself, and Publish depends on seeing it.
        if (errno != ENOENT && errno != EPERM && errno != EINVAL)
            return -1;
    }
    // The prefix takes 14 characters, an int at most 11 and the terminator 1: 26 of the 64.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    // Without AT_SYMLINK_FOLLOW linkat would try to link the /proc symlink itself instead of the
    // open file.
    const int linked = ::linkat(AT_FDCWD, procPath, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    // Only a /proc link that works where AT_EMPTY_PATH did not says it was refused
    // (ENOENT also stands for a missing folder).
    if (tryEmptyPath && linked == 0)
        emptyPathRefused.store(true, std::memory_order_relaxed);
    return linked;
}

int Unlink(const char* path)
{
    return Injected(Call::Unlink) ? -1 : ::unlink(path);
}

int Mkdir(const char* path, mode_t mode)
{
    return Injected(Call::Mkdir) ? -1 : ::mkdir(path, mode);
}

int Rmdir(const char* path)
{
    return Injected(Call::Rmdir) ? -1 : ::rmdir(path);
}

int Statvfs(const char* path, struct statvfs* info)
{
    return Injected(Call::Statvfs) ? -1 : ::statvfs(path, info);
}

int OpenDir(const char* path)
{
    return Injected(Call::OpenDir) ? -1 : ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

DIR* FdOpenDir(int fd)
{
    // On failure no stream takes fd over, so the caller still has to close it.
    return Injected(Call::FdOpenDir) ? nullptr : ::fdopendir(fd);
}

dirent* ReadDir(DIR* dir)
{
    // The end of the folder and a failure both give nullptr, so a caller must set errno to 0
    // before the call to tell them apart.
    return Injected(Call::ReadDir) ? nullptr : ::readdir(dir);
}

int CloseDir(DIR* dir)
{
    // Closes the descriptor given to FdOpenDir as well; it must not be closed again.
    return ::closedir(dir);
}

int FstatAt(int dirfd, const char* name, struct stat* info)
{
    return Injected(Call::FstatAt) ? -1 : ::fstatat(dirfd, name, info, 0);
}

int Openat(int dirfd, const char* name, int flags, mode_t mode)
{
    return Injected(Call::Openat) ? -1 : ::openat(dirfd, name, flags | O_CLOEXEC, mode);
}

int LstatAt(int dirfd, const char* name, struct stat* info)
{
    return Injected(Call::LstatAt) ? -1 : ::fstatat(dirfd, name, info, AT_SYMLINK_NOFOLLOW);
}

int Unlinkat(int dirfd, const char* name)
{
    // Flags of 0 remove files and links; a folder would need AT_REMOVEDIR.
    return Injected(Call::Unlinkat) ? -1 : ::unlinkat(dirfd, name, 0);
}

int Flock(int fd, int operation)
{
    if (Injected(Call::Flock))
        return -1;
    return int(RetryInterrupted([&] { return ::flock(fd, operation); }));
}

int Mkdirat(int dirfd, const char* name, mode_t mode)
{
    return Injected(Call::Mkdirat) ? -1 : ::mkdirat(dirfd, name, mode);
}

char* RealPath(const char* path, char* resolved)
{
    return Injected(Call::RealPath) ? nullptr : ::realpath(path, resolved);
}

} // namespace tallyfold::posix
