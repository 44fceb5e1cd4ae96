// SPDX-License-Identifier: GPL-3.0-or-later
// QFileErrno: the errno behind a failed QFile call.
#pragma once

class QFileDevice;

namespace tallyfold {

// What QFile's error stands for, so that its failures read as the platform
// layer's do; never 0.
int QFileErrno(const QFileDevice& file);

} // namespace tallyfold
