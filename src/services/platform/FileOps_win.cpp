// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/names/NameLength.h"
#include "services/paths/PathForm.h"
#include "services/platform/FileCopy.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/FileMove.h"
#include "services/platform/Folders.h"
#include "services/platform/TemporaryFiles.h"
#include "services/platform/WholeFiles.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

constexpr DWORD kBufferSize = DWORD(1) << 20;
constexpr std::int64_t kReportEvery = std::int64_t(64) << 20; // ChunkDone interval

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
OpResult Outcome(BOOL succeeded)
{
    return {succeeded ? 0 : LastWin32Errno()};
}

bool Identify(HANDLE handle, Identity& identity)
{
    return ::GetFileInformationByHandle(handle, &identity.info) != 0;
}

// Opens only to ask what path is (links followed); folders too.
Handle OpenForQuery(const QString& path)
{
    return Handle(::CreateFileW(WidePath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// NTFS, FAT32 and exFAT all stop a name at 255 UTF-16 units; saying so here
// gives the reason, where the system's answer for a longer one varies.
bool NameTooLong(const QString& path)
{
    return !FitsOneName(path.mid(path.lastIndexOf(kPathSeparator) + 1));
}

QString FolderOf(const QString& path)
{
    return ProgramPath(QFileInfo(path).absolutePath());
}

// A source opened for reading. A move also takes the right to delete it and
// shares it with readers only: nobody can change, rename or delete it while
// it is copied, and the file removed at the end is the one that was copied.
struct Source
{
    Handle handle;
    Identity before;
};

OpResult OpenSource(const QString& path, bool forMove, Source& source)
{
    if (IsFolderAttributes(Attributes(path)))
        return {EISDIR};
    const DWORD access = forMove ? GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES : GENERIC_READ;
    const DWORD share = forMove ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_DELETE;
    source.handle = Handle(::CreateFileW(WidePath(path).c_str(), access, share, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.handle.valid())
        return {LastWin32Errno()};
    // A device or pipe put in a source's place fails the file, never blocks it.
    if (::GetFileType(source.handle.get()) != FILE_TYPE_DISK)
        return {EINVAL};
    return Outcome(Identify(source.handle.get(), source.before));
}

// A file being written in the target's folder under a temporary name of
// ours, which takes the final name only when it is complete and flushed;
// removed when it never gets there.
class PendingFile
{
public:
    explicit PendingFile(const QString& folder)
    {
        for (int attempt = 0; attempt < 100 && !handle_.valid(); ++attempt) {
            path_ = NextTemporaryName(folder);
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
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile()
    {
        handle_ = Handle();
        if (!path_.isEmpty())
            RemoveFile(path_);
    }

    OpResult opened() const { return {handle_.valid() ? 0 : (error_ != 0 ? error_ : EIO)}; }

    OpResult Write(const char* data, DWORD size)
    {
        for (DWORD done = 0; done < size;) {
            DWORD put = 0;
            if (!::WriteFile(handle_.get(), data + done, size - done, &put, nullptr))
                return {LastWin32Errno()};
            done += put;
        }
        return {};
    }

    OpResult CopyFrom(HANDLE in, const ChunkDone& chunkDone)
    {
        std::vector<char> buffer(kBufferSize);
        std::int64_t sinceReport = 0;
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(in, buffer.data(), kBufferSize, &got, nullptr))
                return {LastWin32Errno()};
            if (got == 0)
                return {};
            if (const OpResult written = Write(buffer.data(), got); !written.ok())
                return written;
            sinceReport += got;
            if (chunkDone && sinceReport >= kReportEvery) {
                sinceReport = 0;
                chunkDone();
            }
        }
    }

    // The source's modification time; a filesystem that cannot keep it
    // does not fail the file.
    void KeepWriteTime(const Identity& source)
    {
        ::SetFileTime(handle_.get(), nullptr, nullptr, &source.info.ftLastWriteTime);
    }

    // Flushes and closes the data, then gives the file its final name. Without
    // replace an existing target makes it fail with EEXIST.
    OpResult Publish(const QString& target, bool replace)
    {
        if (NameTooLong(target))
            return {ENAMETOOLONG};
        if (!::FlushFileBuffers(handle_.get()))
            return {LastWin32Errno()};
        if (!handle_.close())
            return {LastWin32Errno()};
        if (replace && IsFolderAttributes(Attributes(target)))
            return {EISDIR};
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!::MoveFileExW(WidePath(path_).c_str(), WidePath(target).c_str(), flags))
            return {LastWin32Errno()};
        path_.clear();
        return {};
    }

private:
    static QString NextTemporaryName(const QString& folder)
    {
        static unsigned serial = 0;
        return JoinPath(folder, QLatin1StringView(kTemporaryPrefix) +
                                    QString::number(QCoreApplication::applicationPid()) + u'-' +
                                    QString::number(++serial));
    }

    QString path_;
    Handle handle_;
    int error_ = 0;
};

OpResult CopyInto(PendingFile& out, const Source& source, const ChunkDone& chunkDone)
{
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    if (const OpResult copied = out.CopyFrom(source.handle.get(), chunkDone); !copied.ok())
        return copied;
    out.KeepWriteTime(source.before);
    return {};
}

// Deletes the source through the handle that copied it. A read-only file
// loses that attribute first, as a move on one volume would not care.
OpResult DeleteThroughHandle(const Source& source)
{
    if (source.before.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = (source.before.info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY) |
                               FILE_ATTRIBUTE_NORMAL;
        ::SetFileInformationByHandle(source.handle.get(), FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return Outcome(::SetFileInformationByHandle(source.handle.get(), FileDispositionInfo,
                                                &disposition, sizeof disposition));
}

// The move across volumes: copy, flush, publish without replacing, check
// the source, delete it. A source that is a link gives its data, and the link
// itself goes, never the file it leads to.
OpResult MoveByCopy(const QString& source, const QString& target, bool sourceIsLink,
                    const ChunkDone& chunkDone)
{
    Source in;
    if (const OpResult opened = OpenSource(source, !sourceIsLink, in); !opened.ok())
        return opened;
    PendingFile out(FolderOf(target));
    if (const OpResult copied = CopyInto(out, in, chunkDone); !copied.ok())
        return copied;
    if (const OpResult published = out.Publish(target, false); !published.ok())
        return published;

    Identity after;
    if (!Identify(in.handle.get(), after) || !after.unchangedSince(in.before)) {
        RemoveFile(target);
        return {EBUSY};
    }
    if (sourceIsLink)
        return RemoveFile(source);
    return DeleteThroughHandle(in);
}

} // namespace

struct FileMover::Batch
{
};

FileMover::FileMover(Finished finished)
    : batch_(std::make_unique<Batch>()), finished_(std::move(finished))
{}

FileMover::~FileMover() = default;

void FileMover::Move(int index, const QString& source, const QString& target,
                     const ChunkDone& chunkDone)
{
    // Each file is flushed and published on its own: FlushFileBuffers is per
    // file anyway, and a card's directory order stays the numbered order.
    const DWORD attributes = Attributes(source);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return finished_(index, {LastWin32Errno()});
    if (IsFolderAttributes(attributes))
        return finished_(index, {EISDIR});
    // A link is no chapter: renaming it would leave the book a link to
    // somewhere else.
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (NameTooLong(target))
        return finished_(index, {ENAMETOOLONG});
    if (!link) {
        if (::MoveFileExW(WidePath(source).c_str(), WidePath(target).c_str(),
                          MOVEFILE_WRITE_THROUGH))
            return finished_(index, {});
        if (::GetLastError() != ERROR_NOT_SAME_DEVICE)
            return finished_(index, {LastWin32Errno()});
    }
    finished_(index, MoveByCopy(source, target, link, chunkDone));
}

void FileMover::Finish() {}

OpResult CopyFileReplacing(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    Source in;
    if (const OpResult opened = OpenSource(source, false, in); !opened.ok())
        return opened;
    PendingFile out(FolderOf(target));
    if (const OpResult copied = CopyInto(out, in, chunkDone); !copied.ok())
        return copied;
    return out.Publish(target, true);
}

// Publish flushes every file; a folder's entries cannot be flushed on their own.
OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes, Durability)
{
    PendingFile out(FolderOf(target));
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    for (qsizetype done = 0; done < bytes.size();) {
        const DWORD part = DWORD(std::min<qsizetype>(bytes.size() - done, kBufferSize));
        if (const OpResult written = out.Write(bytes.constData() + done, part); !written.ok())
            return written;
        done += part;
    }
    return out.Publish(target, true);
}

OpResult MakeFolder(const QString& path)
{
    return Outcome(::CreateDirectoryW(WidePath(path).c_str(), nullptr));
}

OpResult RemoveEmptyFolder(const QString& path)
{
    return Outcome(::RemoveDirectoryW(WidePath(path).c_str()));
}

OpResult RemoveFile(const QString& path)
{
    return Outcome(::DeleteFileW(WidePath(path).c_str()));
}

Result<QByteArray> ReadFileBytes(const QString& path)
{
    Source in;
    if (const OpResult opened = OpenSource(path, false, in); !opened.ok())
        return Result<QByteArray>::Failure(opened.error);
    QByteArray bytes;
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in.handle.get(), buffer.data(), kBufferSize, &got, nullptr))
            return Result<QByteArray>::Failure(LastWin32Errno());
        if (got == 0)
            return bytes;
        bytes.append(buffer.data(), qsizetype(got));
    }
}

OpResult MakeDurable(const QString& path)
{
    const Handle file(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return {LastWin32Errno()};
    return Outcome(::FlushFileBuffers(file.get()));
}

Result<FileStamp> StampOf(const QString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data))
        return Result<FileStamp>::Failure(LastWin32Errno());
    // A link's own attributes; the file it leads to is what a copy reads.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        Identity identity;
        if (!IdentifyPath(path, identity))
            return Result<FileStamp>::Failure(LastWin32Errno());
        data.ftLastWriteTime = identity.info.ftLastWriteTime;
        data.nFileSizeHigh = identity.info.nFileSizeHigh;
        data.nFileSizeLow = identity.info.nFileSizeLow;
        data.dwFileAttributes = identity.info.dwFileAttributes;
    }
    if (IsFolderAttributes(data.dwFileAttributes))
        return Result<FileStamp>::Failure(EISDIR);
    const auto join = [](DWORD high, DWORD low) {
        return (std::int64_t(high) << 32) | std::int64_t(low);
    };
    return FileStamp{join(data.nFileSizeHigh, data.nFileSizeLow),
                     join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

std::vector<Result<FileStamp>> StampsOf(const QString& folder, const QStringList& names)
{
    std::vector<Result<FileStamp>> stamps;
    stamps.reserve(size_t(names.size()));
    for (const QString& name : names)
        stamps.push_back(StampOf(name.isEmpty() ? folder : JoinPath(folder, name)));
    return stamps;
}

bool IsFolder(const QString& path)
{
    Identity identity;
    return IdentifyPath(path, identity) && identity.isFolder();
}

Result<std::int64_t> FileLength(const QString& path)
{
    Identity identity;
    if (!IdentifyPath(path, identity))
        return Result<std::int64_t>::Failure(LastWin32Errno());
    if (identity.isFolder())
        return Result<std::int64_t>::Failure(EISDIR);
    return identity.size();
}

bool IsSameFile(const QString& a, const QString& b)
{
    Identity first;
    Identity second;
    return IdentifyPath(a, first) && IdentifyPath(b, second) && first.sameFile(second);
}

namespace {

// The volume that holds an existing path: its GUID name where the system
// has one, else its root ("C:\").
QString VolumeOf(const QString& path)
{
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(WidePath(path).c_str(), root, MAX_PATH))
        return {};
    wchar_t volume[MAX_PATH + 1] = {};
    if (::GetVolumeNameForVolumeMountPointW(root, volume, MAX_PATH))
        return QString::fromWCharArray(volume);
    return FromWidePath(root).toUpper();
}

} // namespace

bool OnSameFilesystem(const QString& a, const QString& b)
{
    if (Attributes(a) == INVALID_FILE_ATTRIBUTES || Attributes(b) == INVALID_FILE_ATTRIBUTES)
        return false;
    const QString first = VolumeOf(a);
    return !first.isEmpty() && first == VolumeOf(b);
}

} // namespace tallyfold
