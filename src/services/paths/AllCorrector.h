// SPDX-License-Identifier: GPL-3.0-or-later
// AppFolder: the program's own folder.
#pragma once

#include <QString>

namespace tallyfold {

// The folder of the executable, with a trailing '/'. Needs a QCoreApplication.
QString AppFolder();

} // namespace tallyfold
