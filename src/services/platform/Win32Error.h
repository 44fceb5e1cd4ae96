// SPDX-License-Identifier: GPL-3.0-or-later
// Win32Errno: the errno value that stands for a Win32 error code, so that the
// run and its messages speak of failures the same way on every system.
#pragma once

namespace tallyfold {

// EIO for a code without a closer errno.
int Win32Errno(unsigned long win32Error);

// Win32Errno the calling thread's GetLastError().
int LastWin32Errno();

} // namespace tallyfold
