// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/Settings.h"

#include "services/paths/PathForm.h"
#include "services/platform/FailureReason.h"
#include "services/settings/IniEditor.h"
#include "services/settings/ProfileFile.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// The only place the file's names are spelled: the earlier program's, kept
// so that its files read on.
const QString kSection = u"General"_s;
const QString kResultFolder = u"rezult"_s;
const QString kSourceFolder = u"book"_s;
const QString kFolders = u"fold"_s; // written on a first run, read by no one
const QString kPlayInside = u"play"_s;
const QString kDeleteSource = u"orig"_s;
const QString kHighPriority = u"prior"_s;

OpResult Save(const QString& key, const QString& value)
{
    return IniWrite(SettingsFile(), kSection, key, value);
}

QString Flag(bool on)
{
    return on ? u"1"_s : u"0"_s;
}

bool LooksLikeUtf16(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // ASCII text in UTF-16 has a NUL in every other byte.
    return bytes.size() >= 4 && (bytes.at(0) == '\0' || bytes.at(1) == '\0');
}

// What is wrong with the file, after "Файл настроек <path> ", or nothing.
QString Problem(const Result<QByteArray>& bytes, const QString& resultFolder)
{
    if (bytes.error == ENOENT || bytes.error == ENOTDIR)
        return u"не найден"_s;
    if (bytes.error == EISDIR)
        return u"— это папка"_s;
    // Neither is read at all: a FIFO would block, a device or a huge file
    // would fill the memory.
    if (bytes.error == EINVAL)
        return u"— это не обычный файл"_s;
    static_assert(kProfileLimit == qint64(1) << 20, "the text below names the limit");
    if (bytes.error == EFBIG)
        return u"больше 1 МиБ"_s;
    if (!bytes.ok())
        return u"не читается ("_s + FailureReason(bytes.error) + u')';
    if (LooksLikeUtf16(bytes.value))
        return u"записан в UTF-16, а нужен UTF-8"_s;
    if (bytes.value.contains('\0'))
        return u"содержит нулевой байт: это не текст"_s;
    if (resultFolder == u"0"_s)
        return u"не содержит ключа "_s + kResultFolder + u" в разделе ["_s + kSection + u']';
    if (!IsRootedPath(resultFolder))
        return u"содержит в ключе "_s + kResultFolder + u" не абсолютный путь: \""_s +
               resultFolder + u'"';
    return {};
}

} // namespace

SettingsLoad Settings::Load(const QString& path)
{
    const Result<QByteArray> bytes = ReadProfileBytes(path);
    const IniSnapshot file(bytes);
    SettingsLoad load;
    Settings& values = load.values;
    values.ResultFolder = file.ReadFolder(kSection, kResultFolder);
    values.SourceFolder = file.ReadFolder(kSection, kSourceFolder);
    // Anything but "1" (the program writes only "0" and "1") leaves an option off.
    values.PlayInside = file.Read(kSection, kPlayInside).toInt() == 1;
    values.DeleteSource = file.Read(kSection, kDeleteSource).toInt() == 1;
    values.HighPriority = file.Read(kSection, kHighPriority).toInt() == 1;
    if (const QString what = Problem(bytes, values.ResultFolder); !what.isEmpty())
        load.problem = u"Файл настроек "_s + path + u' ' + what + u'.';
    return load;
}

OpResult SaveResultFolder(const QString& folder)
{
    return Save(kResultFolder, folder);
}

OpResult SaveSourceFolder(const QString& folder)
{
    return Save(kSourceFolder, folder);
}

OpResult SavePlayInside(bool on)
{
    return Save(kPlayInside, Flag(on));
}

OpResult SaveDeleteSource(bool on)
{
    return Save(kDeleteSource, Flag(on));
}

OpResult SaveHighPriority(bool on)
{
    return Save(kHighPriority, Flag(on));
}

OpResult WriteFirstRunDefaults(const QString& folder)
{
    const OpResult written[] = {SaveSourceFolder(folder),    SaveResultFolder(folder),
                                Save(kFolders, Flag(false)), SaveDeleteSource(false),
                                SavePlayInside(false),       SaveHighPriority(false)};
    for (const OpResult& result : written) {
        if (!result.ok())
            return result;
    }
    return {};
}

QString ResultFolderKey()
{
    return kResultFolder;
}

} // namespace tallyfold
