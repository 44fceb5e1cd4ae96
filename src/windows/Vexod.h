// SPDX-License-Identifier: GPL-3.0-or-later
// Vexod and OpenDir: the folder picker.
#pragma once

#include "windows/DriveList.h"
#include "windows/FolderList.h"
#include "windows/ModalWindow.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace tallyfold {

class Vexod final : public ModalWindow
{
    Q_OBJECT
public:
    explicit Vexod(QWidget* owner);

    QListWidget* DirList() const { return DirList_; }
    QComboBox* DrivList() const { return DrivList_; }
    QPushButton* Buttok() const { return Buttok_; }
    QPushButton* Buttcan() const { return Buttcan_; }
    QMenu* MnuOd() const { return MnuOd_; }
    const QString& CurrentPath() const { return CurrentPath_; }

    // Where the context-menu key opens MnuOd, in client pixels.
    static constexpr QPoint kMenuPoint{100, 20};

    friend QString OpenDir(const QString& DirName, const QString& TitleDir);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnSystemClose() override { ResultFlag_ = 2; }

private:
    void RefreshList();
    void ShowPath();
    void LevelUp();
    bool Into(); // false with no entry selected
    void DeleteFolder();
    void CreateFolder();
    void DriveChanged(int index);
    void EnableOkOnDrivePath();
    QString SelectedEntry() const;
    void MoveSelectionUp();

    QLabel* Dirlab_;
    QLabel* Dirpath_;
    QListWidget* DirList_;
    QLabel* Drivlab_;
    QComboBox* DrivList_;
    QLabel* Buttol_;
    QPushButton* Buttok_;
    QPushButton* Buttcan_;
    QMenu* MnuOd_;
    QAction* MnuLeft_;
    QAction* MnuRight_;
    QAction* MnuDelete_;
    QAction* MnuCreate_;

    FolderList z1_;
    QList<Drive> drives_;
    QString CurrentPath_;
    short ResultFlag_ = 0; // 0 waiting, 1 OK, 2 Cancel
    bool ReadyFlag_ = false;
};

// Lets the user choose a folder, starting in DirName (in the program's folder
// when DirName is not an absolute path), under the caption TitleDir. Returns
// the folder with a trailing '/', or the empty text after Cancel.
QString OpenDir(const QString& DirName, const QString& TitleDir);

} // namespace tallyfold
