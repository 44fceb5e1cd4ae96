// SPDX-License-Identifier: GPL-3.0-or-later
// The picker's hidden folder list: one folder and its subfolders.
#pragma once

#include <QString>
#include <QStringList>

namespace tallyfold {

class FolderList
{
public:
    // Points the list at a folder. A folder that cannot be read (missing,
    // no permission) leaves the list where it was and gives false.
    bool PointTo(const QString& folder);

    // The folder in the list's own form: no trailing '/', except for "/".
    QString path() const { return path_; }

    // Full paths of the subfolders, in natural order, hidden (dot) ones left out.
    const QStringList& subfolders() const { return subfolders_; }

    // The folder's own form of any folder path.
    static QString OwnForm(const QString& folder);

private:
    QString path_;
    QStringList subfolders_;
};

} // namespace tallyfold
