// SPDX-License-Identifier: GPL-3.0-or-later
// FailureReason: why a file step failed, in the words the user reads.
#pragma once

#include <QString>

namespace tallyfold {

// Reasons of our own, above every system's errno values: a lock folder or
// lock file that is another user's (FailureReason then names the owner), a
// lock folder other users may enter, and something other than a regular file
// where the lock file should be.
inline constexpr int kLockFolderForeign = 0x10001;
inline constexpr int kLockFileForeign = 0x10002;
inline constexpr int kLockFolderShared = 0x10003;
inline constexpr int kNotRegularFile = 0x10004;
// A folder (or a link) of another user's where the run would take it as the
// user's own; a folder that is not the one a listing read.
inline constexpr int kForeignEntry = 0x10005;
inline constexpr int kFolderReplaced = 0x10006;
// A file whose ID3 tag is damaged past rewriting (it runs past the file's end).
inline constexpr int kTagDamaged = 0x10007;

// A short Russian text for a system error number: "нет места на диске" for
// ENOSPC; one without a text of its own is "ошибка N: " and the system's
// text for it. owner is the user named by the reasons of another user's
// folder or file.
QString FailureReason(int error, const QString& owner = {});

} // namespace tallyfold
