// SPDX-License-Identifier: GPL-3.0-or-later
// What a file is, on Windows: its identity, its volume, its length and stamp.
#include "services/paths/PathForm.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

#include <cerrno>

namespace tallyfold {

using win32::Identity;

namespace {

// The volume that holds an existing path: its GUID name where the system
// has one, else its root ("C:\").
QString VolumeOf(const QString& path)
{
    // The buffer is zeroed and one longer than the size passed on, so it ends in a terminator.
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(WidePath(path).c_str(), root, MAX_PATH))
        return {};
    wchar_t volume[MAX_PATH + 1] = {};
    // The GUID name is the same for each place a volume is mounted, so a drive letter and a mount
    // folder of one volume compare equal.
    if (::GetVolumeNameForVolumeMountPointW(root, volume, MAX_PATH))
        return QString::fromWCharArray(volume);
    // Upper case makes "c:\" and "C:\" compare equal, since the caller compares the strings
    // exactly.
    return FromWidePath(root).toUpper();
}

} // namespace

QString ResolvedPath(const QString& existing)
{
    // The handle stays open for the whole loop, so each retry asks about the same file even if its
    // path changes meanwhile.
    const win32::Handle handle = win32::OpenForQuery(existing);
    if (!handle.valid())
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle.get(), path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        // On success the length leaves out the terminator, so it is below the buffer size;
        // otherwise it is the size needed. With 260 characters and a path needing 300, the first
        // call returns 300, the buffer grows to that, and the second returns 299 and ends the
        // loop.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length); // the size it needs, its terminator included
    }
    // "\\?\UNC\server\share" is "\\server\share"; FromWidePath drops "\\?\" of a drive.
    if (path.starts_with(L"\\\\?\\UNC\\"))
        path.replace(0, 8, L"\\\\");
    return FromWidePath(path.c_str());
}

Result<FileStamp> StampOf(const QString& path)
{
    // One attribute query serves an ordinary file without opening it; only a reparse point costs
    // the further lookup below.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data))
        return Result<FileStamp>::Failure(LastWin32Errno());
    // A link's own attributes; the file it leads to is what a copy reads.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        Identity identity;
        if (!win32::IdentifyPath(path, identity))
            return Result<FileStamp>::Failure(LastWin32Errno());
        data.ftLastWriteTime = identity.info.ftLastWriteTime;
        data.nFileSizeHigh = identity.info.nFileSizeHigh;
        data.nFileSizeLow = identity.info.nFileSizeLow;
        // The attributes are replaced too, so that the folder test below judges what the link
        // leads to: a link to a folder fails with EISDIR.
        data.dwFileAttributes = identity.info.dwFileAttributes;
    }
    if (win32::IsFolderAttributes(data.dwFileAttributes))
        return Result<FileStamp>::Failure(EISDIR);
    const auto join = [](DWORD high, DWORD low) {
        // DWORD is unsigned, so the low half widens without sign bits spilling into the high half:
        // high 1 and low 5 give 4294967301.
        return (std::int64_t(high) << 32) | std::int64_t(low);
    };
    return FileStamp{join(data.nFileSizeHigh, data.nFileSizeLow),
                     join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

std::vector<Result<FileStamp>> StampsOf(const QString& folder, const QStringList& names)
{
    std::vector<Result<FileStamp>> stamps;
    stamps.reserve(size_t(names.size()));
    for (const QString& name : names) {
        // An empty name stands for the folder itself, which StampOf then reports as EISDIR.
        const QString path = name.isEmpty() ? folder : JoinPath(folder, name);
        // A link put at a listed name is no chapter.
        stamps.push_back(!name.isEmpty() && win32::IsLinkPath(path)
                             ? Result<FileStamp>::Failure(ELOOP)
                             : StampOf(path));
    }
    return stamps;
}

bool IsOwnPlainFile(const QString& path)
{
    const DWORD attributes = win32::Attributes(path);
    // The error value has every bit set, so it must not be read as real attributes.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

Result<std::int64_t> FileLength(const QString& path)
{
    Identity identity;
    // A path that cannot be identified fails with the system's error, turned into an errno value
    // as on POSIX.
    if (!win32::IdentifyPath(path, identity))
        return Result<std::int64_t>::Failure(LastWin32Errno());
    if (identity.isFolder())
        return Result<std::int64_t>::Failure(EISDIR);
    return identity.size();
}

bool IsSameFile(const QString& a, const QString& b)
{
    Identity first;
    Identity second;
    // Both paths must be identified before they are compared; if either fails, the answer is
    // false.
    return win32::IdentifyPath(a, first) && win32::IdentifyPath(b, second) &&
           first.sameFile(second);
}

bool OnSameFilesystem(const QString& a, const QString& b)
{
    // Existence is checked first because GetVolumePathNameW can name a volume even for a path that
    // does not exist.
    if (win32::Attributes(a) == INVALID_FILE_ATTRIBUTES ||
        win32::Attributes(b) == INVALID_FILE_ATTRIBUTES)
        return false;
    const QString first = VolumeOf(a);
    // Two failed lookups both give an empty name, which must not pass for one volume.
    return !first.isEmpty() && first == VolumeOf(b);
}

} // namespace tallyfold
