// SPDX-License-Identifier: GPL-3.0-or-later
// HeldFolder: a folder the run chose, opened once and reached through what
// was opened, not through its name again.
#pragma once

#include "services/platform/Result.h"

#include <QString>
#include <memory>

namespace tallyfold {

// Whether a folder's last name may be a link to follow: the folders the user
// chose may be (a result folder linked to the card); a disc inside a source
// folder may not, or a move would carry what it leads to.
enum class LastName
{
    Follow,
    NoLink,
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
    // refuses, ENOTDIR for no folder).
    static Result<HeldFolder> Open(const QString& folder, LastName last = LastName::Follow);

    bool held() const { return hold_ != nullptr; }
    // The folder as the user knows it, for messages.
    const QString& shown() const { return shown_; }
    // The path that reaches name inside the held folder (the folder itself
    // for an empty name). Only for system calls: never shown.
    QString Path(const QString& name = {}) const;
    // Success while the paths reach the folder that was opened; else why not
    // (ENODEV when its volume is gone or another stands at its name).
    OpResult Check() const;

private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
    QString shown_;
    QString reached_; // what Path starts from
};

} // namespace tallyfold
