// SPDX-License-Identifier: GPL-3.0-or-later
// ReadyVolumes on POSIX: the mount table, each mount asked by statvfs, and
// udev's labels.
#include "services/names/FileNames.h"
#include "services/platform/MountInfo_posix.h"
#include "services/platform/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <sys/statvfs.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Volume labels from udev's /dev/disk/by-label, by device: reading them
// touches no volume.
QHash<QString, QString> LabelsByDevice()
{
    QHash<QString, QString> labels;
    const QDir folder(u"/dev/disk/by-label"_s);
    // QDir::System is needed because the links lead to device nodes, which QDir::Files alone does
    // not list.
    for (const QFileInfo& link : folder.entryInfoList(QDir::Files | QDir::System)) {
        QString label = link.fileName();
        // udev writes a space in a label as \x20, so "My\x20Disk" becomes "My Disk".
        label.replace(u"\\x20"_s, u" "_s);
        // The key is the absolute path of the device, such as /dev/sdb1, so that it can match a
        // mount's source.
        labels.insert(link.symLinkTarget(), label);
    }
    return labels;
}

} // namespace

QList<Volume> ReadyVolumes()
{
    QFile mountInfo(u"/proc/self/mountinfo"_s);
    // Without a mount table the root folder alone is reported, unasked and without a label.
    if (!mountInfo.open(QIODevice::ReadOnly))
        return {Volume{u"/"_s, QString()}};
    QList<MountEntry> mounts;
    QStringList roots;
    for (const QByteArray& line : mountInfo.readAll().split('\n')) {
        const std::optional<MountEntry> mount = ParseMountInfoLine(line);
        if (!mount || IsPseudoFilesystem(*mount) || roots.contains(mount->root))
            continue;
        // Both lists grow together, so one index stands for the same mount in mounts, roots and
        // ready.
        mounts.append(*mount);
        roots.append(mount->root);
    }

    const std::vector<std::optional<QString>> ready =
        AskEachWithin(roots, [](const QString& root) -> std::optional<QString> {
            struct statvfs info
            {
            };
            if (::statvfs(FileNameToBytes(root).constData(), &info) != 0)
                return std::nullopt;
            // The empty string only says that the volume answered; its label is looked up by
            // device afterwards.
            return QString();
        });
    const QHash<QString, QString> labels = LabelsByDevice();
    QList<Volume> volumes;
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        // A device without a label gives an empty one, which Volume allows.
        if (ready[size_t(i)])
            volumes.append({mounts[i].root, labels.value(mounts[i].source)});
    }
    // "/media/usb", "/", "/home" come out as "/", "/home", "/media/usb".
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        if ((a.root == u"/"_s) != (b.root == u"/"_s))
            return a.root == u"/"_s;
        return a.root < b.root;
    });
    return volumes;
}

} // namespace tallyfold
