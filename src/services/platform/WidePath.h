// SPDX-License-Identifier: GPL-3.0-or-later
// WidePath: a path as the Win32 wide-character calls take it.
#pragma once

#include <QString>
#include <string>

namespace tallyfold {

// Backslashes, UTF-16 as it is (so every name the system holds comes back to
// it unchanged), and the "\\?\" prefix on a long drive path, which lifts the
// 260-character limit.
std::wstring WidePath(const QString& path);

// A path from a wide-character call in the program's form.
QString FromWidePath(const wchar_t* path);

} // namespace tallyfold
