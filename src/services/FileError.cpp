// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileError.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace tallyfold {

// Joins the parts into the text of what(), in UTF-8: "Cannot open: /a/b.txt: No such file or
// directory" for ENOENT.
FileError::FileError(const QString& what, const QString& path, int error)
    : std::runtime_error(
          (what + u": "_s + path + u": "_s + QString::fromLocal8Bit(std::strerror(error)))
              .toStdString()),
      path_(path), error_(error)
{}

} // namespace tallyfold
