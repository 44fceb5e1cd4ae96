// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SubMain.h"

#include "Version.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"
#include "services/program/Arguments.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"
#include "windows/ModMessage.h"
#include "windows/ScreenFit.h"
#include "windows/Sounds.h"
#include "windows/Vexod.h"
#include "windows/WindowFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// How far down and right of the first a second instance stands, in the
// screen's pixels.
constexpr int kInstanceStep = 32;

// Where the first run's picker starts: the program's folder for a copy that
// lives where its user may write (a portable copy), else the user's home: an
// installed program's folder (/usr/bin, Program Files, the user's own install)
// holds no books.
QString FirstRunFolder(const QString& appDir)
{
    const QFileInfo folder(appDir);
    return folder.isDir() && folder.isWritable() && !InstalledCopy(appDir)
               ? appDir
               : WithTrailingSeparator(QDir::toNativeSeparators(QDir::homePath()));
}

} // namespace

QString MainCaption()
{
    return QStringLiteral(TALLYFOLD_PRODUCT) + u" - "_s + QString::number(TALLYFOLD_VERSION_MAJOR) +
           u'.' + QString::number(TALLYFOLD_VERSION_MINOR) + u'.' +
           QString::number(TALLYFOLD_VERSION_PATCH);
}

std::unique_ptr<frmMain> StartUp(const QString& appDir, const QStringList& arguments)
{
    AppState& state = TheAppState();
    state.AppDir = appDir;
    SetSettingsFile(ResolveIniPath(appDir));
    FitLayoutToScreen(frmMain::kClientTwips);

    const bool settingsExisted = QFileInfo::exists(state.IniPath());
    if (!settingsExisted) {
        const QString folder =
            OpenDir(FirstRunFolder(state.AppDir),
                    u"Первый запуск! - Укажите директорию сохранения результатов."_s);
        if (folder.isEmpty())
            return nullptr;
        // Unwritten, the settings make the next start a first run again.
        (void)WriteFirstRunDefaults(folder);
    }

    auto window = std::make_unique<frmMain>();
    window->setWindowTitle(MainCaption());
    FixWindowFrame(window.get(), true);
    // A second instance stands beside the first, not on top of it.
    if (const std::optional<QRect> other = OtherInstanceFrame(window.get())) {
        const QPoint step = QPoint(kInstanceStep, kInstanceStep) / window->devicePixelRatioF();
        PlaceFrameAt(window.get(), other->topLeft() + step);
    }
    window->show();
    window->activateWindow();
    // The first control that can take the focus while the window is idle.
    window->ButtOpen()->setFocus();

    if (settingsExisted && arguments.join(u' ') == u"1"_s)
        Sounds::Instance().Beep();
    // A folder handed over by the desktop (Open with, the icon, a terminal)
    // starts a book as Open would; a file, its folder, as a drop does.
    if (const QString path = PathArgument(arguments); !path.isEmpty()) {
        if (const QString folder = FolderToOpen(path); !folder.isEmpty())
            window->OpenFolder(folder);
        else
            ShowMessage(u"Папка не найдена: "_s + ShownFileName(path), 1, u"not"_s);
    }
    return window;
}

} // namespace tallyfold
