// SPDX-License-Identifier: GPL-3.0-or-later
// IniRead and IniWrite: keys of an INI file, and where the settings file lives.
#pragma once

#include "services/platform/Result.h"

#include <QByteArray>
#include <QString>

namespace tallyfold {

// The value of key, "0" when the file or the key is missing, the empty text for
// an empty value; a value is read whole, however long (a deep folder's path).
QString IniRead(const QString& file, const QString& section, const QString& key);

// IniRead of a folder path: one edited by hand without its final '/' gets
// it, so that names joined to it stay inside. Other values come as they are.
QString IniReadFolder(const QString& file, const QString& section, const QString& key);

// The settings file read once, for reading several keys as IniRead and
// IniReadFolder do without opening it for each.
class IniSnapshot
{
public:
    explicit IniSnapshot(const QString& file);
    // A file read already (ReadProfileBytes); a failed read reads as no file.
    explicit IniSnapshot(const Result<QByteArray>& bytes);
    QString Read(const QString& section, const QString& key) const;
    QString ReadFolder(const QString& section, const QString& key) const;

private:
    QByteArray bytes_;
    bool readable_ = false;
};

// Writes one key; fails, writing nothing, for a value holding a line break
// or a file that cannot be written.
OpResult IniWrite(const QString& file, const QString& section, const QString& key,
                  const QString& value);

// Where the settings file lives: appDir + "Tallyfold.ini" for a portable copy
// (the file is there already, or appDir is a build tree's bin/, beside its
// CMakeCache.txt),
// else $XDG_CONFIG_HOME/Tallyfold/Tallyfold.ini (~/.config/… when unset),
// for root too. On Windows appDir + "Tallyfold.ini" wherever the program may
// write it, else, and always for an InstalledCopy,
// %APPDATA%\Tallyfold\Tallyfold.ini.
QString ResolveIniPath(const QString& appDir);

// Whether the program in appDir was put there by the Windows installer, whose
// mark "Tallyfold.installed" is beside it: its folder, though the user's own,
// is no portable copy's.
bool InstalledCopy(const QString& appDir);

// The settings file the setters of Settings.h write to; set once at start-up.
void SetSettingsFile(const QString& iniPath);
QString SettingsFile();

} // namespace tallyfold
