// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Vexod.h"

#include "core/AppState.h"
#include "services/names/FileNames.h"
#include "services/paths/AllCorrector.h"
#include "services/paths/FuncDelSlesh.h"
#include "services/paths/PathForm.h"
#include "services/platform/Folders.h"
#include "windows/Appearance.h"
#include "windows/Controls.h"
#include "windows/ModMessage.h"
#include "windows/Twips.h"
#include "windows/VEXIn.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// The failures Linux gives where the folder exists already, is not empty or
// may not be touched; the picker explains these and stays silent on others.
bool IsAccessFailure(int error)
{
    return error == EEXIST || error == EACCES || error == EPERM || error == ENOTEMPTY ||
           error == EROFS;
}

QString LastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(kPathSeparator) + 1);
}

// A name that would leave the current folder or make a deeper one.
bool IsPlainFolderName(const QString& name)
{
    return !name.contains(kPathSeparator) && name != u"."_s && name != u".."_s;
}

QString StartFolder(const QString& DirName)
{
    if (IsRootedPath(DirName))
        return DirName;
    const QString appDir = TheAppState().AppDir;
    return appDir.isEmpty() ? AppFolder() : appDir;
}

} // namespace

Vexod::Vexod(QWidget* owner) : ModalWindow(owner, TwipSize(6150, 2775))
{
    setObjectName(u"Vexod"_s);
    setWindowTitle(u"Открыть директорию"_s);

    Dirlab_ = MakeLabel(this, u"Dirlab"_s, u"&Папка:"_s, TwipRect(75, 45, 1200, 315));
    // Where the list is, so that a user who starts somewhere unknown knows.
    Dirpath_ = MakeLabel(this, u"Dirpath"_s, QString(), TwipRect(1275, 45, 4800, 315));
    Dirpath_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    DirList_ = new QListWidget(this);
    DirList_->setObjectName(u"DirList"_s);
    DirList_->setGeometry(TwipRect(75, 375, 6000, 1395));
    DirList_->setToolTip(u"Выбор папки."_s);
    DirList_->setStyleSheet(
        u"QListWidget { background-color: rgb(0, 25, 25); color: rgb(255, 24, 126); }"_s);
    // Columns one list wide that scroll sideways.
    DirList_->setFlow(QListView::TopToBottom);
    DirList_->setWrapping(true);
    DirList_->setUniformItemSizes(true);
    // Four rows above the sideways scroll bar, as at the usual font setting.
    const int rowsRoom =
        DirList_->height() - DirList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
    ShrinkFaceUntil(DirList_, [this, rowsRoom] {
        return 4 * (DirList_->fontMetrics().height() + 2) <= rowsRoom;
    });
    DirList_->setGridSize(QSize(DirList_->width() - 6, DirList_->fontMetrics().height() + 2));
    DirList_->setSortingEnabled(false);
    DirList_->installEventFilter(this);
    Dirlab_->setBuddy(DirList_);

    Drivlab_ = MakeLabel(this, u"Drivlab"_s, u"&Диск:"_s, TwipRect(150, 1950, 2100, 375));

    DrivList_ = new QComboBox(this);
    DrivList_->setObjectName(u"DrivList"_s);
    DrivList_->setGeometry(TwipRect(150, 2340, 2100, 315));
    DrivList_->setToolTip(u"Выбор диска."_s);
    // The pop-up list takes the box's colours; a style would otherwise paint
    // white entries on its own light background.
    DrivList_->setStyleSheet(
        u"QComboBox, QComboBox QAbstractItemView { background-color: black; color: white; }"
        u"QComboBox QAbstractItemView { selection-background-color: rgb(0, 0, 128); "
        u"selection-color: white; }"_s);
    DrivList_->view()->setTextElideMode(Qt::ElideMiddle);
    Drivlab_->setBuddy(DrivList_);
    drives_ = MountedDrives();
    int widest = DrivList_->width();
    for (const Drive& drive : drives_) {
        DrivList_->addItem(drive.label, drive.root);
        widest = std::max(widest, DrivList_->fontMetrics().horizontalAdvance(drive.label) + 24);
    }
    // Wide enough for the longest mount point, but no wider than the window:
    // past that the middle of a name gives way.
    DrivList_->view()->setMinimumWidth(std::min(widest, width() - DrivList_->x()));

    Buttol_ =
        MakeLabel(this, u"Buttol"_s, u"Панель   управления:"_s, TwipRect(2550, 1950, 3450, 225));
    // Neither is the default button: Enter presses the focused one only.
    Buttok_ = MakeButton(this, u"Buttok"_s, u"Открыть"_s, u"Открыть папку для обработки."_s,
                         TwipRect(2550, 2280, 1575, 375), QColor(255, 128, 0));
    Buttcan_ = MakeButton(this, u"Buttcan"_s, u"Отмена"_s, u"Выход без выбора."_s,
                          TwipRect(4425, 2280, 1575, 375), QColor(255, 128, 0));

    setTabOrder(DirList_, DrivList_);
    setTabOrder(DrivList_, Buttok_);
    setTabOrder(Buttok_, Buttcan_);

    MnuOd_ = new QMenu(u"Действия"_s, this);
    MnuOd_->setObjectName(u"MnuOd"_s);
    // The text after the tab only shows the key; the list's key handler acts on it.
    MnuLeft_ = MnuOd_->addAction(u"&Наверх - [Left]"_s);
    MnuRight_ = MnuOd_->addAction(u"&Вперед - [Right]"_s);
    MnuOd_->addSeparator();
    MnuDelete_ = MnuOd_->addAction(u"&Удалить\tDel"_s);
    MnuCreate_ = MnuOd_->addAction(u"&Создать\tF3"_s);
    MnuLeft_->setObjectName(u"MnuLeft"_s);
    MnuRight_->setObjectName(u"MnuRight"_s);
    MnuDelete_->setObjectName(u"MnuDelete"_s);
    MnuCreate_->setObjectName(u"MnuCreate"_s);
    connect(MnuLeft_, &QAction::triggered, this, [this] {
        LevelUp();
        EnableOkOnDrivePath();
    });
    connect(MnuRight_, &QAction::triggered, this, [this] {
        if (Into())
            EnableOkOnDrivePath();
    });
    connect(MnuDelete_, &QAction::triggered, this, &Vexod::DeleteFolder);
    connect(MnuCreate_, &QAction::triggered, this, &Vexod::CreateFolder);

    connect(Buttok_, &QPushButton::clicked, this, [this] { ResultFlag_ = 1; });
    connect(Buttcan_, &QPushButton::clicked, this, [this] { ResultFlag_ = 2; });
    connect(DrivList_, &QComboBox::currentIndexChanged, this, &Vexod::DriveChanged);
}

QString Vexod::SelectedEntry() const
{
    const QListWidgetItem* item = DirList_->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void Vexod::MoveSelectionUp()
{
    const int row = SelectedEntry().isEmpty() ? -1 : DirList_->currentRow();
    if (row < 0)
        return;
    if (row == 0) {
        DirList_->setCurrentRow(-1);
        DirList_->clearSelection();
        return;
    }
    DirList_->setCurrentRow(row - 1);
}

void Vexod::EnableOkOnDrivePath()
{
    if (IsRootedPath(CurrentPath_))
        Buttok_->setEnabled(true);
}

void Vexod::RefreshList()
{
    const QString previous = z1_.path();
    // A folder that cannot be read cannot be entered, just like one without
    // subfolders: the picker stays where it was, so OK names a real folder.
    if (!z1_.PointTo(CurrentPath_) || z1_.subfolders().isEmpty()) {
        CurrentPath_ = previous;
        z1_.PointTo(previous);
        MoveSelectionUp();
        ShowPath();
        return;
    }
    DirList_->clear();
    for (const QString& folder : z1_.subfolders())
        DirList_->addItem(LastComponent(folder));
    DirList_->setCurrentRow(0);
    ShowPath();
}

void Vexod::ShowPath()
{
    // One form whichever way the folder was reached.
    const QString shown = WithoutTrailingSeparator(ShownFileName(CurrentPath_));
    // A long path keeps its start and its end, the folder the list shows.
    Dirpath_->setText(
        Dirpath_->fontMetrics().elidedText(shown, Qt::ElideMiddle, Dirpath_->width() - 4));
    Dirpath_->setToolTip(shown);
}

void Vexod::LevelUp()
{
    // "/" becomes "//", whose parent is "/" again.
    CurrentPath_ = ParentFolder(z1_.path() + kPathSeparator);
    RefreshList();
}

bool Vexod::Into()
{
    const QString entry = SelectedEntry();
    if (entry.isEmpty())
        return false;
    CurrentPath_ = JoinPath(z1_.path(), entry) + kPathSeparator;
    RefreshList();
    return true;
}

void Vexod::DeleteFolder()
{
    const QString entry = SelectedEntry();
    if (entry.isEmpty())
        return;
    const QString folder = JoinPath(CurrentPath_, entry);
    if (ShowMessage(u"Вы действительно хотите удалить папку: \r\n"_s + folder +
                        u"\r\nи все ее содержимое?"_s,
                    83, u"not"_s) != 1)
        return;
    const OpResult removed = RemoveEmptyFolder(folder);
    if (removed.ok()) {
        delete DirList_->takeItem(DirList_->currentRow());
        DirList_->setCurrentRow(-1);
        DirList_->clearSelection();
        return;
    }
    if (IsAccessFailure(removed.error))
        ShowMessage(u"Не могу удалить папку: \r\n"_s + folder +
                        u"\r\nОтказано в доступе. Возможно, папка не пуста."_s,
                    33, u"not"_s);
}

void Vexod::CreateFolder()
{
    const QString name =
        InBox(u"Введите имя папки:"_s, u"Создать новую папку"_s, u"Новая папка"_s, 0, 0);
    if (name.isEmpty())
        return;
    const OpResult made =
        IsPlainFolderName(name) ? MakeFolder(JoinPath(CurrentPath_, name)) : OpResult{EPERM};
    if (made.ok()) {
        DirList_->addItem(name);
        return;
    }
    if (IsAccessFailure(made.error))
        ShowMessage(u"Неудаётся создать папку:\r\n"_s + name +
                        u"\r\nВозможно, папка уже существует. Проверьте ее наличие."_s,
                    33, u"not"_s);
}

void Vexod::DriveChanged(int index)
{
    if (!ReadyFlag_ || index < 0)
        return;
    CurrentPath_ = DrivList_->itemData(index).toString();
    RefreshList();
    CurrentPath_ = z1_.path();
}

bool Vexod::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DirList_ || event->type() != QEvent::KeyPress)
        return ModalWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Tab moves the focus on; like the window's other focus keys it never
    // reaches the list's own key handling.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    Buttok_->setEnabled(false);
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
        LevelUp();
        EnableOkOnDrivePath();
        return true; // the list is rebuilt; its own column move would lose the selection
    case Qt::Key_Right:
        if (Into())
            EnableOkOnDrivePath();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        EnableOkOnDrivePath();
        return false;
    case Qt::Key_Delete:
        DeleteFolder();
        return false;
    case Qt::Key_Menu:
        MnuOd_->popup(mapToGlobal(kMenuPoint));
        return true;
    case Qt::Key_F3:
        CreateFolder();
        return false;
    default:
        return false;
    }
}

void Vexod::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Buttcan_->click();
        return;
    }
    ModalWindow::keyPressEvent(event);
}

QString OpenDir(const QString& DirName, const QString& TitleDir)
{
    Vexod picker(ModalWindow::DefaultOwner());
    picker.setWindowTitle(TitleDir);
    picker.ReadyFlag_ = false;

    const QString start = StartFolder(DirName);
    picker.CurrentPath_ = FolderList::OwnForm(start);
    picker.DrivList_->setCurrentIndex(DriveOf(picker.drives_, picker.CurrentPath_));
    // A start folder that cannot be read leaves the list, and the picker, in
    // the program's folder.
    if (!picker.z1_.PointTo(picker.CurrentPath_)) {
        picker.z1_.PointTo(StartFolder(QString()));
        picker.CurrentPath_ = picker.z1_.path();
    }
    picker.ReadyFlag_ = true;
    picker.RefreshList();

    picker.ShowOverOwner();
    picker.DirList_->setFocus();
    picker.ResultFlag_ = 0;
    ModalWindow::WaitUntil([&picker] { return picker.ResultFlag_ != 0; });

    QString result;
    if (picker.ResultFlag_ == 1) {
        const QString entry = picker.SelectedEntry();
        result = WithTrailingSeparator(entry.isEmpty() ? picker.CurrentPath_
                                                       : JoinPath(picker.CurrentPath_, entry));
    }
    picker.ReleaseOwner();
    picker.hide();
    return result;
}

} // namespace tallyfold
