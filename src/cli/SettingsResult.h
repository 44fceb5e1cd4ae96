// SPDX-License-Identifier: GPL-3.0-or-later
// The result folder a run without --result takes from the settings file.
#pragma once

#include <QString>

namespace tallyfold::cli {

struct SettingsResult
{
    QString folder; // ends with '/'; empty when the file cannot give one
    QString problem; // then what is wrong, naming the file ("Файл настроек … — папка.")
};

// Reads "rezult" of iniPath, or says why it cannot: no file, a folder, a file
// that is not UTF-8 text (UTF-16, a NUL byte), no key, no absolute path.
SettingsResult ReadSettingsResult(const QString& iniPath);

} // namespace tallyfold::cli
