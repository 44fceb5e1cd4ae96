// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/IniEditor.h"

#include "Version.h"
#include "services/paths/PathForm.h"
#include "services/settings/ProfileFile.h"

#include <QFileInfo>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Reads and writes INI keys through the ProfileFile functions and holds the settings file's path
// for the whole process. IniRead and IniReadFolder build an IniSnapshot for one lookup, so each
// call reads the file again, while a snapshot that is kept does not see later writes. SettingsFile
// gives an empty text until SetSettingsFile has run.
QString& SettingsFileSlot()
{
    static QString path;
    return path;
}

} // namespace

IniSnapshot::IniSnapshot(const QString& file) : IniSnapshot(ReadProfileBytes(file)) {}

IniSnapshot::IniSnapshot(const Result<QByteArray>& bytes)
    : bytes_(bytes.value), readable_(bytes.ok())
{}

QString IniSnapshot::Read(const QString& section, const QString& key) const
{
    const Result<QString> value =
        readable_ ? ProfileValue(bytes_, section, key) : Result<QString>::Failure(ENOENT);
    // An unreadable file and a missing key both end here, so a caller cannot tell them from a
    // stored "0".
    if (!value.ok())
        return u"0"_s;
    return value.value;
}

QString IniSnapshot::ReadFolder(const QString& section, const QString& key) const
{
    const QString value = Read(section, key);
    // The test keeps the "0" of a missing key from gaining a separator.
    return IsRootedPath(value) ? WithTrailingSeparator(value) : value;
}

QString IniRead(const QString& file, const QString& section, const QString& key)
{
    return IniSnapshot(file).Read(section, key);
}

QString IniReadFolder(const QString& file, const QString& section, const QString& key)
{
    return IniSnapshot(file).ReadFolder(section, key);
}

OpResult IniWrite(const QString& file, const QString& section, const QString& key,
                  const QString& value)
{
    return WriteProfileString(file, section, key, value);
}

bool InstalledCopy(const QString& appDir)
{
    return !appDir.isEmpty() &&
           QFileInfo(appDir + QStringLiteral(TALLYFOLD_PRODUCT ".installed")).isFile();
}

void SetSettingsFile(const QString& iniPath)
{
    SettingsFileSlot() = iniPath;
}

QString SettingsFile()
{
    return SettingsFileSlot();
}

} // namespace tallyfold
