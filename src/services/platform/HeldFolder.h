// SPDX-License-Identifier: GPL-3.0-or-later
// HeldFolder: a folder the run chose, opened once and reached through what
// was opened, not through its name again.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace tallyfold {

// Whether a folder's last name may be a link to follow: the folders the user
// chose may be (a result folder linked to the card); a disc inside a source
// folder may not, or a move would carry what it leads to. A folder the run
// finds inside one the user chose (the book folder in the result folder) is
// taken, link or not, only when it is the user's or belongs to the owner of
// the folder that holds it, as the kernel follows links in a shared folder:
// another user's link in a shared result folder would lead the run into a
// folder of the user's own.
enum class LastName
{
    Follow,
    NoLink,
    Trusted,
};

// What tells one folder from another (its device and inode; on Windows its
// volume serial and file index): the folder a listing read against the one
// a run holds later.
struct FolderMark
{
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool known() const { return volume != 0 || index != 0; }
    bool operator==(const FolderMark&) const = default;
};

// A folder held open for a run. Every path it gives reaches the folder that
// was opened: on Linux through the open folder itself (the kernel walks
// /proc/self/fd/N as openat does from the descriptor), so a card pulled or
// remounted makes each step fail with its reason instead of writing into the
// bare mount point, and a folder swapped for a link is not followed. Where
// that is not available (no /proc; Windows), the path is the name as given
// and Check tells whether it still names the folder that was opened (on
// Windows its volume serial and file index).
class HeldFolder
{
public:
    HeldFolder();
    ~HeldFolder();
    HeldFolder(HeldFolder&&) noexcept;
    HeldFolder& operator=(HeldFolder&&) noexcept;

    // Opens folder; fails with the errno (ELOOP for a link that LastName::NoLink
    // refuses, ENOTDIR for no folder, kForeignEntry with its owner for what
    // LastName::Trusted refuses).
    static Result<HeldFolder> Open(const QString& folder, LastName last = LastName::Follow,
                                   QString* owner = nullptr);

    bool held() const { return hold_ != nullptr; }
    // The folder as the user knows it, for messages.
    const QString& shown() const { return shown_; }
    // The path that reaches name inside the held folder (the folder itself
    // for an empty name). Only for system calls: never shown.
    QString Path(const QString& name = {}) const;
    // Success while the paths reach the folder that was opened; else why not
    // (ENODEV when its volume is gone or another stands at its name).
    OpResult Check() const;
    FolderMark mark() const;

private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
    QString shown_;
    QString reached_; // what Path starts from
};

} // namespace tallyfold
