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

namespace {

// Tried again as often when each open finds a file a run that just ended is
// removing; beyond that the book is taken turn after turn: being written.
constexpr int kTakeAttempts = 16;

// FileDispositionInfoEx (Windows 10 1607), the next class in the list: the
// MinGW headers name it only for a later _WIN32_WINNT than they define.
constexpr auto kDispositionInfoEx = FILE_INFO_BY_HANDLE_CLASS(FileIdExtdDirectoryRestartInfo + 1);

// Whether the lock file's name still gives the file held, and it is not on
// its way out: a run that ended may have removed it, or marked it to go with
// its last handle, between this run's open and its lock.
bool StillNamed(HANDLE held, const QString& path)
{
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(held, FileStandardInfo, &standard, sizeof standard) ||
        standard.DeletePending)
        return false;
    win32::Identity mine;
    win32::Identity named;
    return win32::Identify(held, mine) && win32::IdentifyPath(path, named) && named.sameFile(mine);
}

} // namespace

BookLock::BookLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}

LockTaken BookLock::Take(const QString& bookFolder)
{
    // %TEMP% is the user's own: no other user can put a file or a link there.
    const QString path = BookLockPath(bookFolder);
    DWORD refused = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        win32::Handle file(::CreateFileW(WidePath(path).c_str(),
                                         GENERIC_READ | GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            refused = ::GetLastError();
            // A file marked for deletion refuses every open until its last
            // handle, a run's that just failed to lock it, closes.
            if (refused != ERROR_ACCESS_DENIED)
                break;
            ::Sleep(1);
            continue;
        }
        OVERLAPPED whole{};
        if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                          MAXDWORD, MAXDWORD, &whole)) {
            const DWORD error = ::GetLastError();
            return LockTaken::Refused(error == ERROR_LOCK_VIOLATION ? EWOULDBLOCK
                                                                    : Win32Errno(error));
        }
        if (StillNamed(file.get(), path)) {
            auto held = std::make_unique<Held>();
            held->file = std::move(file);
            return std::unique_ptr<BookLock>(new BookLock(std::move(held)));
        }
        refused = ERROR_SUCCESS;
    }
    return LockTaken::Refused(refused == ERROR_SUCCESS ? EWOULDBLOCK : Win32Errno(refused));
}

BookLock::~BookLock()
{
    // The file goes while the lock is held, by its handle: never a file of
    // the same name that another run holds. Where the filesystem can, its
    // name goes at once; else with its last handle, and meanwhile a run that
    // opened it sees it pending deletion and takes a new one.
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    if (!::SetFileInformationByHandle(held_->file.get(), kDispositionInfoEx, &now, sizeof now)) {
        FILE_DISPOSITION_INFO later{TRUE};
        // A file that stays is taken again by the next run of the book.
        ::SetFileInformationByHandle(held_->file.get(), FileDispositionInfo, &later, sizeof later);
    }
}

} // namespace tallyfold
