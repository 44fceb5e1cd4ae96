// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing one key of an INI ("profile") file.
#pragma once

#include <QString>
#include <optional>

namespace tallyfold {

// The value of key in section, or nullopt when the file, the section or the key
// is missing. Section and key names match case-insensitively; blanks around
// names and values are ignored; LF-only files are read as well as CR LF ones.
std::optional<QString> ReadProfileString(const QString& file, const QString& section,
                                         const QString& key);

// Sets key in section to value. An existing key's value is replaced on its own
// line, a missing key is added at the end of its section, a missing section at
// the end of the file, a missing file (and its folder) is created. Every other
// line is kept byte for byte; new lines end with CR LF. The file is replaced
// atomically. Returns false, writing nothing, when value holds CR or LF or the
// file cannot be written.
bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

} // namespace tallyfold
