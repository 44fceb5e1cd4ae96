// SPDX-License-Identifier: GPL-3.0-or-later
// FitsOneName: whether a name fits one entry of a folder.
#pragma once

#include <QString>

namespace tallyfold {

// Whether name fits one folder entry: 255 bytes on Linux (as the system
// hands it over), 255 UTF-16 units on Windows; FAT, exFAT and NTFS all stop
// a name at 255 UTF-16 units, ext4 at 255 bytes.
bool FitsOneName(const QString& name);

// The length FitsOneName allows: bytes on Linux, UTF-16 units on Windows.
inline constexpr qsizetype kOneNameLimit = 255;

} // namespace tallyfold
