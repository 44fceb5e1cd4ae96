// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the filesystem holds them: bytes that need not be UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

namespace tallyfold {

// The program keeps names as QString. A name that is not valid UTF-8 (a
// CP1251 name from a Windows archive) keeps each of its bytes from 0x80 up as
// the lone surrogate U+DC80 + (byte - 0x80), so that the exact bytes reach the
// filesystem again and no file is lost. Valid UTF-8 decodes as usual.
QString FileNameFromBytes(const QByteArray& bytes);

// The bytes to hand to the system for a name or a path made of such names.
QByteArray FileNameToBytes(const QString& name);

// The name as a person reads it: kept bytes decoded as CP1251.
QString ShownFileName(const QString& name);

} // namespace tallyfold
