// SPDX-License-Identifier: GPL-3.0-or-later
// BookLock: one run per book at a time, whichever program of ours runs it.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace tallyfold {

// An exclusive lock on a book folder, held from before a run touches the
// folder to its end. It lives outside the card, in a local run-time folder
// ($XDG_RUNTIME_DIR, else the temporary folder; %TEMP% on Windows): a card's
// filesystem (FAT, exFAT, FUSE) cannot be trusted with locks. The lock file
// is named after the book folder's full path, case-folded (a letter-case-
// blind card gives one folder several spellings), and its volume, so every
// spelling of one book takes the same lock and two books never share one.
// The system drops the lock when its holder ends, killed or not.
class BookLock
{
public:
    // Takes the lock of bookFolder without waiting. Fails with EWOULDBLOCK
    // while another run holds it, or with the errno of making the lock file.
    static Result<std::unique_ptr<BookLock>> Take(const QString& bookFolder);

    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

private:
    explicit BookLock(std::intptr_t handle) : handle_(handle) {}

    std::intptr_t handle_; // the open lock file
};

// Where the lock of bookFolder lives.
QString BookLockPath(const QString& bookFolder);

// The volume that holds path (or will hold it), as text: two paths on one
// volume give the same text, paths on two volumes different ones.
QString VolumeIdentity(const QString& path);

// The folder that holds the lock files.
QString LockFolder();

} // namespace tallyfold
