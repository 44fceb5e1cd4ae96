// SPDX-License-Identifier: GPL-3.0-or-later
// The one error type that the file helpers throw to their callers.
#pragma once

#include <QString>
#include <stdexcept>

namespace tallyfold {

// A failed platform file operation: what was attempted, on which path, and the
// system error number (errno) behind it.
class FileError : public std::runtime_error
{
public:
    FileError(const QString& what, const QString& path, int error);

    const QString& path() const { return path_; }
    int error() const { return error_; }

private:
    QString path_;
    int error_;
};

} // namespace tallyfold
