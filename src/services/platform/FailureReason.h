// SPDX-License-Identifier: GPL-3.0-or-later
// FailureReason: why a file step failed, in the words the user reads.
#pragma once

#include <QString>

namespace tallyfold {

// A short Russian text for a system error number: "нет места на диске" for
// ENOSPC; one without a text of its own is "ошибка N: " and the system's
// text for it.
QString FailureReason(int error);

} // namespace tallyfold
