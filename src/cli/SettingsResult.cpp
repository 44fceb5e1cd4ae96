// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SettingsResult.h"

#include "services/paths/PathForm.h"
#include "services/platform/FailureReason.h"
#include "services/settings/IniEditor.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold::cli {

namespace {

// Turns the settings file into either a result folder or a sentence saying why there is none,
// which Problem builds with the folder left empty. ReadSettingsResult checks from the outside in:
// the path, the opening, the raw bytes, then the key's value. The first check that fails ends the
// reading, so the message names the earliest cause.
SettingsResult Problem(const QString& iniPath, const QString& what)
{
    return {{}, u"Файл настроек "_s + iniPath + u' ' + what + u'.'};
}

bool LooksLikeUtf16(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // ASCII text in UTF-16 has a NUL in every other byte.
    return bytes.size() >= 4 && (bytes.at(0) == '\0' || bytes.at(1) == '\0');
}

} // namespace

SettingsResult ReadSettingsResult(const QString& iniPath)
{
    const QFileInfo info(iniPath);
    if (!info.exists())
        return Problem(iniPath, u"не найден"_s);
    if (info.isDir())
        return Problem(iniPath, u"— это папка"_s);
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return Problem(
            iniPath,
            u"не читается ("_s +
                FailureReason(file.error() == QFileDevice::PermissionsError ? EACCES : EIO) + u')');
    const QByteArray bytes = file.readAll();
    // Asked before the NUL test below: ASCII text in UTF-16 holds NUL bytes too and would get the
    // vaguer message.
    if (LooksLikeUtf16(bytes))
        return Problem(iniPath, u"записан в UTF-16, а нужен UTF-8"_s);
    if (bytes.contains('\0'))
        return Problem(iniPath, u"содержит нулевой байт: это не текст"_s);

    const QString folder = IniReadFolder(iniPath, u"General"_s, u"rezult"_s);
    // An answer of "0" is taken as a missing key, and is sorted out before the path test so that
    // the two get different messages.
    if (folder == u"0"_s)
        return Problem(iniPath, u"не содержит ключа rezult в разделе [General]"_s);
    if (!IsRootedPath(folder))
        return Problem(iniPath,
                       u"содержит в ключе rezult не абсолютный путь: \""_s + folder + u'"');
    return {folder, {}};
}

} // namespace tallyfold::cli
