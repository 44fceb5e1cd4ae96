// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SubScanDir.h"

#include "services/FileError.h"
#include "services/FileNames.h"
#include "services/FileOps.h"

#include <QRegularExpression>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

// Lists the regular files of one folder whose shown names match a wildcard, in natural order. The
// names are matched as shown but returned as listed. The caller's list is replaced only after
// listing and matching are done, so a throw leaves it as it was.
void ListFiles(const QString& folder, QStringList& files, const QString& pattern)
{
    const FolderListing listing = ListRegularFiles(folder);
    if (listing.error != 0)
        throw FileError(u"Cannot list"_s, folder, listing.error);

    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& name : listing.names) {
        // Kept bytes are lone surrogates, which the matcher rejects as invalid.
        if (matcher.match(ShownFileName(name)).hasMatch())
            names.append(name);
    }
    SortNaturally(names);
    files = names;
    // size() - 1 is 3 for three names, but 1 for none as well as for one.
    files.append(QString());
    if (names.isEmpty())
        files.append(QString());
}

} // namespace tallyfold
