// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/WinFile_win.h"

#include "services/names/NameLength.h"
#include "services/paths/PathForm.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>

namespace tallyfold::win32 {

// Wraps the Win32 calls behind copying and moving a file: asking what a path names, opening a
// source, and writing a copy beside its target before renaming it into place. Paths pass through
// WidePath on the way to a call, and failures come back as errno values or as false. Handle
// objects own what is opened, so an early return closes it. A PendingFile needs its steps in
// order: construct, check opened(), Write, KeepWriteTime, then Publish, which closes the handle
// the earlier steps use.
Handle OpenForQuery(const QString& path)
{
    // Access 0 asks for no data, only for attributes; FILE_FLAG_BACKUP_SEMANTICS is what lets
    // CreateFileW open a folder.
    return Handle(::CreateFileW(WidePath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

OpResult Outcome(BOOL succeeded)
{
    // The thread's last error is read here, so no other Win32 call may come between the failed one
    // and this.
    return {succeeded ? 0 : LastWin32Errno()};
}

bool Identify(HANDLE handle, Identity& identity)
{
    return ::GetFileInformationByHandle(handle, &identity.info) != 0;
}

bool IdentifyPath(const QString& path, Identity& identity)
{
    const Handle handle = OpenForQuery(path);
    return handle.valid() && Identify(handle.get(), identity);
}

DWORD Attributes(const QString& path)
{
    return ::GetFileAttributesW(WidePath(path).c_str());
}

bool IsFolderAttributes(DWORD attributes)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool NameTooLong(const QString& path)
{
    // Without a separator lastIndexOf gives -1, and mid(0) checks the whole text.
    return !FitsOneName(path.mid(path.lastIndexOf(kPathSeparator) + 1));
}

QString FolderOf(const QString& path)
{
    return ProgramPath(QFileInfo(path).absolutePath());
}

bool IsLinkHandle(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
            tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

bool IsLinkPath(const QString& path)
{
    // Without FILE_FLAG_OPEN_REPARSE_POINT the handle would be the target's, and IsLinkHandle
    // would see no link.
    const Handle handle(::CreateFileW(
        WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return handle.valid() && IsLinkHandle(handle.get());
}

OpResult OpenSource(const QString& path, bool forMove, Source& source)
{
    // Opened without FILE_FLAG_BACKUP_SEMANTICS, a folder would fail below as access denied; this
    // gives the real reason.
    if (IsFolderAttributes(Attributes(path)))
        return {EISDIR};
    const DWORD access = forMove ? GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES : GENERIC_READ;
    const DWORD share = forMove ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_DELETE;
    const auto open = [&](DWORD flags) {
        return Handle(::CreateFileW(WidePath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr));
    };
    // The name itself first: a link there is refused, never read through.
    source.handle = open(FILE_FLAG_OPEN_REPARSE_POINT);
    if (!source.handle.valid())
        return {LastWin32Errno()};
    if (IsLinkHandle(source.handle.get()))
        return {ELOOP};
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(source.handle.get(), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        source.handle = open(0);
        if (!source.handle.valid())
            return {LastWin32Errno()};
    }
    // A device or pipe put in a source's place fails the file, never blocks it.
    if (::GetFileType(source.handle.get()) != FILE_TYPE_DISK)
        return {EINVAL};
    return Outcome(Identify(source.handle.get(), source.before));
}

PendingFile::PendingFile(const QString& target)
{
    // CREATE_NEW never opens an existing file: a taken name leads to the next serial, for at most
    // 100 names, and another error ends the loop.
    for (int attempt = 0; attempt < 100 && !handle_.valid(); ++attempt) {
        path_ = NextTemporaryName(target);
        handle_ = Handle(::CreateFileW(WidePath(path_).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle_.valid() && ::GetLastError() != ERROR_FILE_EXISTS) {
            error_ = LastWin32Errno();
            break;
        }
    }
    if (!handle_.valid())
        path_.clear();
}

PendingFile::~PendingFile()
{
    // The handle shares nothing, so the file cannot be deleted until it is closed.
    handle_ = Handle();
    // Clean-up of a file that never got its name: nobody is left to be told.
    if (!path_.isEmpty())
        (void)RemoveFile(path_);
}

OpResult PendingFile::Write(const char* data, DWORD size)
{
    // A write may take less than asked: after 300 of 1000 bytes the next pass starts at offset 300
    // with 700 left.
    for (DWORD done = 0; done < size;) {
        DWORD put = 0;
        if (!::WriteFile(handle_.get(), data + done, size - done, &put, nullptr))
            return {LastWin32Errno()};
        done += put;
    }
    return {};
}

void PendingFile::KeepWriteTime(const Identity& source)
{
    ::SetFileTime(handle_.get(), nullptr, nullptr, &source.info.ftLastWriteTime);
}

OpResult PendingFile::Publish(const QString& target, bool replace)
{
    if (NameTooLong(target))
        return {ENAMETOOLONG};
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (!::FlushFileBuffers(handle_.get()))
        return {LastWin32Errno()};
    if (!handle_.close())
        return {LastWin32Errno()};
    // MoveFileExW cannot replace a folder and would report access denied.
    if (replace && IsFolderAttributes(Attributes(target)))
        return {EISDIR};
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!::MoveFileExW(WidePath(path_).c_str(), WidePath(target).c_str(), flags))
        return {LastWin32Errno()};
    // The temporary name is gone; an empty path_ leaves the destructor nothing to remove.
    path_.clear();
    return {};
}

QString PendingFile::NextTemporaryName(const QString& target)
{
    static unsigned serial = 0;
    return JoinPath(FolderOf(target),
                    TemporaryNameFor(QFileInfo(target).fileName(),
                                     QCoreApplication::applicationPid(), ++serial));
}

} // namespace tallyfold::win32
