// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"
#include "services/platform/BookLock.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"

#include <QDir>
#include <cerrno>
#include <windows.h>

namespace tallyfold {

QString LockFolder()
{
    return WithTrailingSeparator(ProgramPath(QDir::tempPath()));
}

QString VolumeIdentity(const QString& path)
{
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(WidePath(NearestExistingFolder(path)).c_str(), root, MAX_PATH))
        return {};
    DWORD serial = 0;
    if (!::GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return FromWidePath(root).toUpper();
    return QString::number(serial, 16);
}

Result<std::unique_ptr<BookLock>> BookLock::Take(const QString& bookFolder)
{
    using Taken = Result<std::unique_ptr<BookLock>>;
    const HANDLE file =
        ::CreateFileW(WidePath(BookLockPath(bookFolder)).c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Taken::Failure(LastWin32Errno());
    OVERLAPPED whole{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, &whole)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        return Taken::Failure(error == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : Win32Errno(error));
    }
    return std::unique_ptr<BookLock>(new BookLock(reinterpret_cast<std::intptr_t>(file)));
}

BookLock::~BookLock()
{
    // Closing the handle releases the lock.
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

} // namespace tallyfold
