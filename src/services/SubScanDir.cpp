#include "services/SubScanDir.h"

#include "services/FileError.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;

namespace tallyfold {

void SortNaturally(QStringList& names)
{
    // The C locale's collator ignores numeric mode; an explicit one honours it.
    QCollator collator{QLocale(QLocale::Russian)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys once per name: comparing through the collator costs far more
    // on a folder of thousands of files.
    struct Keyed
    {
        QCollatorSortKey key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString& name : names)
        keyed.push_back({collator.sortKey(name), name});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = keyed[size_t(i)].name;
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
