// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FolderList.h"

#include "services/listing/SubScanDir.h"
#include "services/paths/PathForm.h"

#include <QDir>
#include <QFileInfo>

namespace tallyfold {

// Reads one folder's subfolders into a list. The path and the entries are built from the same
// absolute form, and neither field is touched until the folder has proved readable, so the two
// stay in step.
QString FolderList::OwnForm(const QString& folder)
{
    return AbsolutePath(folder);
}

bool FolderList::PointTo(const QString& folder)
{
    const QString own = OwnForm(folder);
    const QFileInfo info(own);
    const QDir dir(own);
    if (!info.isDir() || !dir.isReadable())
        return false;
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    SortNaturally(names);
    path_ = own;
    subfolders_.clear();
    for (const QString& name : names)
        subfolders_.append(JoinPath(own, name));
    return true;
}

} // namespace tallyfold
