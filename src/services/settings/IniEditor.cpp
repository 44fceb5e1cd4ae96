// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/IniEditor.h"

#include "services/paths/PathForm.h"
#include "services/settings/ProfileFile.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

QString& SettingsFileSlot()
{
    static QString path;
    return path;
}

} // namespace

IniSnapshot::IniSnapshot(const QString& file)
{
    Result<QByteArray> bytes = ReadProfileBytes(file);
    readable_ = bytes.ok();
    bytes_ = std::move(bytes.value);
}

QString IniSnapshot::Read(const QString& section, const QString& key) const
{
    const Result<QString> value =
        readable_ ? ProfileValue(bytes_, section, key) : Result<QString>::Failure(ENOENT);
    if (!value.ok())
        return u"0"_s;
    return value.value.left(kIniValueLimit);
}

QString IniSnapshot::ReadFolder(const QString& section, const QString& key) const
{
    const QString value = Read(section, key);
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

void IniWrite(const QString& file, const QString& section, const QString& key, const QString& value)
{
    (void)WriteProfileString(file, section, key, value); // not reported, as IniEditor.h says
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    IniWrite(SettingsFile(), section, key, value);
}

void WriteFirstRunDefaults(const QString& folder)
{
    const QString general = u"General"_s;
    SaveSetting(general, u"book"_s, folder);
    SaveSetting(general, u"rezult"_s, folder);
    SaveSetting(general, u"fold"_s, u"0"_s);
    SaveSetting(general, u"orig"_s, u"0"_s);
    SaveSetting(general, u"play"_s, u"0"_s);
    SaveSetting(general, u"prior"_s, u"0"_s);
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
