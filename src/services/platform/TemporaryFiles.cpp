// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/TemporaryFiles.h"

#include "services/paths/PathForm.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/platform/WholeFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// A fixed length whatever the target's name; names that differ in any way
// (letter case too) are other files.
QString TargetTag(const QString& targetName)
{
    const QByteArray digest =
        QCryptographicHash::hash(targetName.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

// Removes each of our temporary files in folder that stale says may go; one
// that is no plain file of ours (a link, another user's) is left alone.
template <typename Stale> void RemoveTemporaries(const QString& folder, Stale stale)
{
    const QStringList names = QDir(folder).entryList({QLatin1StringView(kTemporaryPrefix) + u'*'},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = JoinPath(folder, name);
        // One that stays is hidden and harms nothing; the next run tries again.
        if (IsTemporaryName(name) && stale(name) && IsOwnPlainFile(path))
            (void)RemoveFile(path);
    }
}

} // namespace

QString TemporaryNameFor(const QString& targetName, qint64 process, unsigned serial)
{
    return QLatin1StringView(kTemporaryPrefix) + TargetTag(targetName) + u'-' +
           QString::number(process) + u'-' + QString::number(serial);
}

bool IsTemporaryName(const QString& name)
{
    return name.startsWith(QLatin1StringView(kTemporaryPrefix));
}

void RemoveStaleTemporaries(const QString& folder)
{
    // Under the book's lock every temporary file in its folder is a killed run's.
    RemoveTemporaries(folder, [](const QString&) { return true; });
}

void RemoveStaleTemporariesOf(const QString& target)
{
    static const QRegularExpression ours(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QLatin1StringView(kTemporaryPrefix)) +
        u"([0-9a-f]{16})-([1-9][0-9]{0,9})-[1-9][0-9]{0,9}"_s));
    // Qt's '/' may stand in a Windows path too.
    const qsizetype slash = qMax(target.lastIndexOf(u'/'), target.lastIndexOf(kPathSeparator));
    const QString tag = TargetTag(target.mid(slash + 1));
    RemoveTemporaries(target.left(slash + 1), [&](const QString& name) {
        const QRegularExpressionMatch match = ours.match(name);
        return match.hasMatch() && match.captured(1) == tag &&
               !ProcessRunning(match.captured(2).toLongLong());
    });
}

} // namespace tallyfold
