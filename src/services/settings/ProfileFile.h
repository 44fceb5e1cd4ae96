// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing one key of an INI ("profile") file.
#pragma once

#include "services/platform/Result.h"

#include <QString>

namespace tallyfold {

// The value of key in section; fails with ENOENT when the file, the section or
// the key is missing, with the errno when the file cannot be read. Section and
// key names match case-insensitively; blanks around names and values are
// ignored, and so is what follows a section's "]"; a value in matching double
// quotes reads without them; LF-only files are read as well as CR LF ones.
// The text is UTF-8 (a byte order mark is skipped), and a value whose bytes
// are not reads as the file name those bytes are (FileNameFromBytes), as a
// folder named in other bytes is given on the command line. On Windows a file
// without the mark is read in CP1251 unless it holds UTF-8 beyond ASCII, as
// the platform's own profile calls read it.
Result<QString> ReadProfileString(const QString& file, const QString& section, const QString& key);

// The same lookup in a profile file's bytes, read once for several keys;
// ENOENT when the section or the key is missing.
Result<QString> ProfileValue(const QByteArray& bytes, const QString& section, const QString& key);

// The most a profile file may hold: a settings file is a few hundred bytes,
// and what is larger is no settings file of ours.
inline constexpr qint64 kProfileLimit = qint64(1) << 20;

// A profile file's bytes, for ProfileValue, through a link at its name:
// ENOENT when there is none, EISDIR for a folder, EINVAL for what is no
// regular file (a FIFO or a device there is never waited on nor read), EFBIG
// past kProfileLimit, the errno when it cannot be read.
Result<QByteArray> ReadProfileBytes(const QString& file);

// Sets key in section to value. An existing key's value is replaced on its own
// line, a missing key is added at the end of its section, a missing section at
// the end of the file, a missing file (and its folder) is created. Every other
// line is kept byte for byte; new lines end with CR LF; a value that holds a
// file name's kept bytes is written as those bytes. The file keeps the
// encoding it was read in; on Windows a new file is CP1251 when all it holds
// fits, else UTF-8 with a byte order mark, and a CP1251 file that a value does
// not fit becomes UTF-8 with the mark. The file is replaced atomically, on
// the medium before the call returns, keeping its access rights; a link at
// its name leads to the file replaced and stays. In a folder that takes no
// new names a writable file is rewritten in place. Fails, writing nothing,
// when value holds CR or LF (EINVAL), what is there cannot be read
// (ReadProfileBytes: a FIFO, over the limit) or may not be written (a
// read-only file), or the new file cannot be made; the file is
// then as it was (only a failed write in place can leave it cut short).
OpResult WriteProfileString(const QString& file, const QString& section, const QString& key,
                            const QString& value);

// What each system does its own way (ProfileFile_posix.cpp, ProfileFile_win.cpp).

// Whether a file without a UTF-8 mark is in the ANSI code page (CP1251 here),
// as Windows programs read and write profile files; elsewhere they are UTF-8.
bool AnsiProfiles();

// Succeeds when file may be written or is not there; fails with the reason
// when it is there and may not (a read-only file keeps its settings).
OpResult MayRewrite(const QString& file);

// Makes bytes the content of file where it stands, for a folder that takes
// no new names; ENOENT when file is not there.
OpResult RewriteInPlace(const QString& file, const QByteArray& bytes);

} // namespace tallyfold
