// SPDX-License-Identifier: GPL-3.0-or-later
// Result: how every service that can fail reports it.
#pragma once

#include <utility>

namespace tallyfold {

// A value, or the system error number (errno) of the step that failed. On
// Windows the Win32 error is turned into its errno (Win32Error.h), so callers
// and FailureReason read the same numbers on both systems.
template <typename T = void> struct [[nodiscard]] Result
{
    T value{};
    int error = 0;

    Result() = default;
    Result(T made) : value(std::move(made)) {}
    static Result Failure(int error)
    {
        Result failed;
        failed.error = error;
        return failed;
    }

    bool ok() const { return error == 0; }
};

// Success, or the errno of the step that failed.
template <> struct [[nodiscard]] Result<void>
{
    int error = 0;

    bool ok() const { return error == 0; }
};

using OpResult = Result<>;

} // namespace tallyfold
