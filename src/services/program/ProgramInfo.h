// SPDX-License-Identifier: GPL-3.0-or-later
// What --version prints: the program, the product, the version and the licence.
#pragma once

#include <QString>

namespace tallyfold {

// In the GNU form: "tallyfold-cli (Tallyfold) 1.3.0", then the copyright and
// the licence, one line each, no final line end.
QString VersionText(const QString& program);

} // namespace tallyfold
