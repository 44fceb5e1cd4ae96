// SPDX-License-Identifier: GPL-3.0-or-later
// The one seam through which the POSIX platform code makes its system calls,
// so that tests can make any chosen call fail.
#pragma once

#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace tallyfold::posix {

enum class Call
{
    Open,
    OpenUnnamed,
    Read,
    Write,
    CopyFileRange,
    SendFile,
    Fstat,
    Stat,
    Lstat,
    Statx,
    Fchmod,
    Futimens,
    Fsync,
    Syncfs,
    Fstatfs,
    Close,
    Rename,
    Renameat2,
    Link,
    Linkat,
    Unlink,
    Mkdir,
    Rmdir,
    Statvfs,
    OpenDir,
    FdOpenDir,
    ReadDir,
    FstatAt,
    Openat,
    LstatAt,
    Unlinkat,
    Flock,
    RealPath,
    Mkdirat,
};

// Returns an errno value to make the call fail with, or 0 to let it run.
using FaultHook = std::function<int(Call)>;

// Replaces the hook (an empty one lets every call run); for tests.
void SetFaultHook(FaultHook hook);

int Open(const char* path, int flags, mode_t mode = 0);
// An unnamed file in folder (O_TMPFILE), open for writing.
int OpenUnnamed(const char* folder, mode_t mode);
ssize_t Read(int fd, void* buffer, size_t size);
// Reads at offset without moving the file's position; fails as Read does.
ssize_t Pread(int fd, void* buffer, size_t size, off_t offset);
// Sets the file's position (lseek from its start); fails as Read does.
off_t Seek(int fd, off_t offset);
ssize_t Write(int fd, const void* buffer, size_t size);
ssize_t CopyFileRange(int in, int out, size_t size);
ssize_t SendFile(int in, int out, size_t size);
int Fstat(int fd, struct stat* info);
int Stat(const char* path, struct stat* info);
int Lstat(const char* path, struct stat* info);
// The id of the mount that holds path (links followed); -1 when the kernel
// cannot say, errno then set.
int MountId(const char* path, unsigned long long* id);
int Fchmod(int fd, mode_t mode);
int Futimens(int fd, const struct timespec times[2]);
int Fsync(int fd);
// Writes out everything of the filesystem that holds fd.
int Syncfs(int fd);
// The type of the filesystem that holds fd (f_type), -1 on failure.
long FilesystemType(int fd);
inline constexpr long kFuseMagic = 0x65735546; // FUSE_SUPER_MAGIC
int Close(int fd);
int Rename(const char* from, const char* to);
int RenameNoReplace(const char* from, const char* to);
int Link(const char* from, const char* to);
int LinkFd(int fd, const char* to);
int Unlink(const char* path);
int Mkdir(const char* path, mode_t mode);
int Rmdir(const char* path);
int Statvfs(const char* path, struct statvfs* info);
// A folder opened for reading its entries (O_DIRECTORY); -1 on failure.
int OpenDir(const char* path);
// The entries of a folder opened by OpenDir; the stream owns fd from then on.
DIR* FdOpenDir(int fd);
// The next entry, nullptr at the end (errno unchanged) or on failure (errno set).
dirent* ReadDir(DIR* dir);
int CloseDir(DIR* dir);
// stat of name inside the folder open as dirfd, links followed.
int FstatAt(int dirfd, const char* name, struct stat* info);
// open of name inside the folder open as dirfd (AT_FDCWD: a path), O_CLOEXEC added.
int Openat(int dirfd, const char* name, int flags, mode_t mode = 0);
// stat of name inside the folder open as dirfd, a link itself described.
int LstatAt(int dirfd, const char* name, struct stat* info);
int Unlinkat(int dirfd, const char* name);
// flock of fd, retried when a signal interrupts it.
int Flock(int fd, int operation);
int Mkdirat(int dirfd, const char* name, mode_t mode);
// realpath into resolved (PATH_MAX bytes); nullptr on failure.
char* RealPath(const char* path, char* resolved);

} // namespace tallyfold::posix
