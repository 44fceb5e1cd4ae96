// SPDX-License-Identifier: GPL-3.0-or-later
// Folders on Windows.
#include "services/platform/Folders.h"
#include "services/platform/WidePath.h"
#include "services/platform/WinFile_win.h"

namespace tallyfold {

// Makes, removes and recognises folders through Win32 calls on the wide form of the path.
OpResult MakeFolder(const QString& path)
{
    return win32::Outcome(::CreateDirectoryW(WidePath(path).c_str(), nullptr));
}

OpResult RemoveEmptyFolder(const QString& path)
{
    return win32::Outcome(::RemoveDirectoryW(WidePath(path).c_str()));
}

bool IsFolder(const QString& path)
{
    win32::Identity identity;
    // identity means something only after IdentifyPath succeeds; a failure reads as no folder.
    return win32::IdentifyPath(path, identity) && identity.isFolder();
}

} // namespace tallyfold
