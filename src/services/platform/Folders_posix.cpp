// SPDX-License-Identifier: GPL-3.0-or-later
// Folders on POSIX.
#include "services/platform/Folders.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

namespace tallyfold {

using posix::Native;

// Makes, removes and recognises folders with one system call each on the path's native bytes.
OpResult MakeFolder(const QString& path)
{
    return posix::Outcome(posix::Mkdir(Native(path).constData(), 0777));
}

OpResult RemoveEmptyFolder(const QString& path)
{
    return posix::Outcome(posix::Rmdir(Native(path).constData()));
}

bool IsFolder(const QString& path)
{
    posix::FileStatus info{};
    // A failed Stat also gives false, so a missing path and an unreachable one look alike.
    return posix::Stat(Native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace tallyfold
