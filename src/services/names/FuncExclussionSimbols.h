// SPDX-License-Identifier: GPL-3.0-or-later
// FindForbiddenChar: characters that may not stand in a folder name.
#pragma once

#include <QString>

namespace tallyfold {

// The first of * \ | < > : " ? / or a control character (U+0000 to U+001F,
// U+007F) in text, by position; empty when none occurs.
QString FindForbiddenChar(const QString& text);

} // namespace tallyfold
