#include "services/SubScanDir.h"

#include "services/FileError.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

void SortNaturally(QStringList& names)
{
    // The C locale's collator ignores numeric mode; an explicit one honours it.
    QCollator collator{QLocale(QLocale::Russian)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

void ListFiles(const QString& folder, QStringList& files, const QString& pattern)
{
    const QFileInfo info(folder);
    if (!info.exists())
        throw FileError(u"Cannot list"_s, folder, ENOENT);
    if (!info.isDir())
        throw FileError(u"Cannot list"_s, folder, ENOTDIR);
    const QDir dir(folder);
    if (!dir.isReadable())
        throw FileError(u"Cannot list"_s, folder, EACCES);

    // Without QDir::System, dangling links are left out; without QDir::Hidden,
    // dot names are.
    QStringList names = dir.entryList({pattern}, QDir::Files, QDir::NoSort);
    SortNaturally(names);
    files = names;
    files.append(QString());
    if (names.isEmpty())
        files.append(QString());
}

} // namespace tallyfold
