// SPDX-License-Identifier: GPL-3.0-or-later
// LastErrno: the errno of a call that just failed, never 0.
#pragma once

#include <cerrno>

namespace tallyfold {

// A failure's errno, never 0: a call that failed without saying why still
// failed (EIO).
constexpr int FailureErrno(int error)
{
    return error != 0 ? error : EIO;
}

// FailureErrno of errno, right after the call that failed.
inline int LastErrno()
{
    return FailureErrno(errno);
}

} // namespace tallyfold
