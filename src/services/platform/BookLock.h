// SPDX-License-Identifier: GPL-3.0-or-later
// BookLock: one run per book at a time, whichever program of ours runs it.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <memory>

namespace tallyfold {

class BookLock;

// What BookLock::Take gives: the lock, or why not (an errno, or one of the
// lock reasons of FailureReason.h) and, when the reason is another user's
// folder or file, that user's name for FailureReason.
struct [[nodiscard]] LockTaken : Result<std::unique_ptr<BookLock>>
{
    using Result::Result;
    static LockTaken Refused(int error, QString owner = {})
    {
        LockTaken refused;
        refused.error = error;
        refused.owner = std::move(owner);
        return refused;
    }

    QString owner;
};

// An exclusive lock on a book folder, held from before a run touches the
// folder to its end. It lives outside the card, in a folder only the user
// may enter: $XDG_RUNTIME_DIR when it is the user's own and closed to
// others, else tallyfold-UID in the temporary folder (%TEMP% on Windows,
// which is the user's own); a card's filesystem (FAT, exFAT, FUSE) cannot be
// trusted with locks, and a shared folder lets anyone block or redirect one.
// The lock file is named after the book folder's real path (links resolved),
// case-folded (a letter-case-blind card gives one folder several spellings),
// and its volume, so every spelling of one book takes the same lock and two
// books never share one. The system drops the lock when its holder ends,
// killed or not; a run that ends removes its lock file.
class BookLock
{
public:
    // Takes the lock of bookFolder without waiting. Fails with EWOULDBLOCK
    // while another run holds it, with the errno of making the lock folder
    // or file, or with the lock reason of one that is not the user's alone.
    static LockTaken Take(const QString& bookFolder);

    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

private:
    struct Held; // what each system keeps of a lock it holds
    explicit BookLock(std::unique_ptr<Held> held);

    std::unique_ptr<Held> held_;
};

// The name of the lock file of bookFolder in the lock folder.
QString BookLockName(const QString& bookFolder);

// Where the lock of bookFolder lives.
QString BookLockPath(const QString& bookFolder);

// The volume that holds path (or will hold it), as text: two paths on one
// volume give the same text, paths on two volumes different ones.
QString VolumeIdentity(const QString& path);

// The folder that holds the lock files: the one Take uses, as it stands now.
QString LockFolder();

} // namespace tallyfold
