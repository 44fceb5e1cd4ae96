// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows file jobs share: handles, a file's identity, the source
// being read and the file being written.
#pragma once

#include "services/platform/LastErrno.h"
#include "services/platform/Result.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <windows.h>

namespace tallyfold::win32 {

inline constexpr DWORD kBufferSize = DWORD(1) << 20;

class Handle
{
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            if (valid())
                ::CloseHandle(handle_);
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    ~Handle()
    {
        if (valid())
            ::CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now, so that a delayed write error is seen.
    bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

// What tells one file from another, and a file from its later self.
struct Identity
{
    BY_HANDLE_FILE_INFORMATION info{};

    bool isFolder() const { return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    std::int64_t size() const
    {
        return (std::int64_t(info.nFileSizeHigh) << 32) | std::int64_t(info.nFileSizeLow);
    }
    bool sameFile(const Identity& other) const
    {
        return info.dwVolumeSerialNumber == other.info.dwVolumeSerialNumber &&
               info.nFileIndexHigh == other.info.nFileIndexHigh &&
               info.nFileIndexLow == other.info.nFileIndexLow;
    }
    bool unchangedSince(const Identity& before) const
    {
        return sameFile(before) && size() == before.size() &&
               ::CompareFileTime(&info.ftLastWriteTime, &before.info.ftLastWriteTime) == 0;
    }
};

// Success, or the errno for the call that just failed.
OpResult Outcome(BOOL succeeded);

bool Identify(HANDLE handle, Identity& identity);

// Opens only to ask what path is (links followed); folders too.
Handle OpenForQuery(const QString& path);

// The identity of what path names (links followed); folders too.
bool IdentifyPath(const QString& path, Identity& identity);

DWORD Attributes(const QString& path);

bool IsFolderAttributes(DWORD attributes);

// NTFS, FAT32 and exFAT all stop a name at 255 UTF-16 units; saying so here
// gives the reason, where the system's answer for a longer one varies.
bool NameTooLong(const QString& path);

QString FolderOf(const QString& path);

// A source opened for reading. A move also takes the right to delete it and
// shares it with readers only: nobody can change, rename or delete it while
// it is copied, and the file removed at the end is the one that was copied.
struct Source
{
    Handle handle;
    Identity before;
};

// Opens a source for reading (and, for a move, deleting). A link or a
// junction at its name is not followed (ELOOP).
OpResult OpenSource(const QString& path, bool forMove, Source& source);

// Whether handle, opened with FILE_FLAG_OPEN_REPARSE_POINT, is a symbolic
// link or a junction; another reparse point (a cloud file) is what it
// stands for.
bool IsLinkHandle(HANDLE handle);
// Whether a link or a junction stands at path itself.
bool IsLinkPath(const QString& path);

// A file being written in the target's folder under a temporary name of
// ours that says which target it is for, which takes the final name only when it is complete and
// flushed; removed when it never gets there.
class PendingFile
{
public:
    explicit PendingFile(const QString& target);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    OpResult opened() const { return {handle_.valid() ? 0 : FailureErrno(error_)}; }

    OpResult Write(const char* data, DWORD size);

    // The source's modification time; a filesystem that cannot keep it
    // does not fail the file.
    void KeepWriteTime(const Identity& source);

    // Flushes and closes the data, then gives the file its final name. Without
    // replace an existing target makes it fail with EEXIST.
    OpResult Publish(const QString& target, bool replace);

private:
    static QString NextTemporaryName(const QString& target);

    QString path_;
    Handle handle_;
    int error_ = 0;
};

} // namespace tallyfold::win32
