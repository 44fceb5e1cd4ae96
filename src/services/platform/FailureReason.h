// SPDX-License-Identifier: GPL-3.0-or-later
// FailureReason: why a file step failed, in the words the user reads.
#pragma once

#include <QString>

namespace tallyfold {

// A short Russian text for a system error number: "нет места на диске" for
// ENOSPC, "ошибка N" for one without a text of its own.
QString FailureReason(int error);

} // namespace tallyfold
