// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"
#include "services/platform/BookLock.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"
#include "services/platform/WinFile_win.h"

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

struct BookLock::Held
{
    win32::Handle file; // closing it releases the lock
};

BookLock::BookLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}

LockTaken BookLock::Take(const QString& bookFolder)
{
    // %TEMP% is the user's own: no other user can put a file or a link there.
    win32::Handle file(::CreateFileW(WidePath(BookLockPath(bookFolder)).c_str(),
                                     GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return LockTaken::Refused(LastWin32Errno());
    OVERLAPPED whole{};
    if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, &whole)) {
        const DWORD error = ::GetLastError();
        return LockTaken::Refused(error == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : Win32Errno(error));
    }
    auto held = std::make_unique<Held>();
    held->file = std::move(file);
    return std::unique_ptr<BookLock>(new BookLock(std::move(held)));
}

BookLock::~BookLock() = default;

} // namespace tallyfold
