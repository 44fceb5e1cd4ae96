// SPDX-License-Identifier: GPL-3.0-or-later
// Settings: the program's settings as values, loaded at once and each saved as it changes.
#pragma once

#include "services/platform/Result.h"

#include <QString>

namespace tallyfold {

struct SettingsLoad;

// What the settings file holds. A folder written without its final separator
// gets it; a missing key reads "0", as the program has always taken it.
struct Settings
{
    QString ResultFolder; // where books are made
    QString SourceFolder; // where the picker opens: above the last book's source
    bool PlayInside = false;
    bool DeleteSource = false;
    bool HighPriority = false;

    // The values of the file at path, whatever is wrong with it (a missing or
    // unreadable file gives every key as missing; an option is on only for
    // exactly 1), and what is wrong with it as the CLI says it: no file, a
    // folder, no regular file (a FIFO, a device), over 1 MiB, unreadable,
    // not UTF-8 text (UTF-16, a NUL byte), no result folder, a result folder
    // that is no absolute path.
    static SettingsLoad Load(const QString& path);
};

struct SettingsLoad
{
    Settings values;
    // Empty, or the problem naming the file ("Файл настроек … — это папка.").
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

// Each writes its key to the settings file (SettingsFile) at once, and fails,
// writing nothing, when the value holds a line break or the file cannot be
// written.
OpResult SaveResultFolder(const QString& folder);
OpResult SaveSourceFolder(const QString& folder);
OpResult SavePlayInside(bool on);
OpResult SaveDeleteSource(bool on);
OpResult SaveHighPriority(bool on);

// The keys of a first run, in the order the program has always written them:
// both folders, the options off. Every key is tried; the first failure is
// the result.
OpResult WriteFirstRunDefaults(const QString& folder);

// The name the result folder has in the file, for the CLI's help.
QString ResultFolderKey();

} // namespace tallyfold
