// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"

#include <QDir>
#include <QFileInfo>

namespace tallyfold {

// Joins paths and brings them to one form as text: runs of trailing separators are stripped before
// the ending is settled, and Qt's slashes become the system's.
QString JoinPath(const QString& folder, const QString& name)
{
    return WithTrailingSeparator(folder) + name;
}

QString WithTrailingSeparator(const QString& folder)
{
    qsizetype end = folder.size();
    while (end > 0 && folder.at(end - 1) == kPathSeparator)
        --end;
    // An empty folder comes out as the separator alone.
    return folder.left(end) + kPathSeparator;
}

QString WithoutTrailingSeparator(const QString& folder)
{
    qsizetype end = folder.size();
    while (end > 0 && folder.at(end - 1) == kPathSeparator)
        --end;
    const QString bare = folder.left(end);
    // C: without its separator means the drive's current folder, not its root, so the separator is
    // put back below.
    const bool driveRoot = bare.size() == 2 && bare.at(1) == u':';
    if (folder.isEmpty() || (!bare.isEmpty() && !driveRoot))
        return bare;
    return bare + kPathSeparator;
}

QString ProgramPath(const QString& qtPath)
{
    return QDir::toNativeSeparators(qtPath);
}

QString AbsolutePath(const QString& path)
{
    // cleanPath works on Qt's '/' form, so native separators come last.
    return ProgramPath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace tallyfold
