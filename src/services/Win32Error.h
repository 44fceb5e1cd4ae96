// SPDX-License-Identifier: GPL-3.0-or-later
// ErrnoOf: the errno value that stands for a Win32 error code, so that the
// run and its messages speak of failures the same way on every system.
#pragma once

namespace tallyfold {

// EIO for a code without a closer errno.
int ErrnoOf(unsigned long win32Error);

// ErrnoOf the calling thread's GetLastError().
int LastWin32Errno();

} // namespace tallyfold
