// SPDX-License-Identifier: GPL-3.0-or-later
// SubMain: the program's start-up.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace tallyfold {

class frmMain;

// "Tallyfold - 1.3.0".
QString MainCaption();

// Fixes AppDir and the settings file of TheAppState(), runs the first-run flow
// when there is no settings file, and shows the main window; beeps once when
// the settings file existed and the arguments (after the program name) read
// exactly "1"; opens the folder that a single argument names, as Open would.
// Returns no window when the first-run picker was cancelled: the program then
// ends.
std::unique_ptr<frmMain> StartUp(const QString& appDir, const QStringList& arguments);

} // namespace tallyfold
