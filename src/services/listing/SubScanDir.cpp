// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/SubScanDir.h"

#include "services/listing/FolderListing.h"
#include "services/names/FileNames.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tallyfold {

OpResult ListFiles(const QString& folder, QStringList& files, const QString& pattern)
{
    const Result<QStringList> listing = ListRegularFiles(folder);
    if (!listing.ok())
        return {listing.error};

    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& name : listing.value) {
        // Kept bytes are lone surrogates, which the matcher rejects as invalid.
        if (matcher.match(ShownFileName(name)).hasMatch())
            names.append(name);
    }
    SortNaturally(names);
    files = names;
    files.append(QString());
    if (names.isEmpty())
        files.append(QString());
    return {};
}

} // namespace tallyfold
