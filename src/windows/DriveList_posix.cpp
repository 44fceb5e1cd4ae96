// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/DriveList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/statvfs.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// What the probes of one listing share. A probe that answers after the
// listing gave up writes into this and is dropped with it.
struct Probes
{
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<int> ready; // per mount: -1 no answer yet, 0 not ready, 1 ready
    int pending = 0;
};

// Asks every root at once whether it answers statvfs; a root that has not
// answered by the deadline counts as not ready. A volume that hangs (a stalled
// network or FUSE mount) keeps its thread blocked in the kernel, so the
// threads are detached and never joined.
std::vector<bool> ReadyWithin(const QStringList& roots, std::chrono::milliseconds bound)
{
    auto probes = std::make_shared<Probes>();
    probes->ready.assign(size_t(roots.size()), -1);
    probes->pending = int(roots.size());
    for (qsizetype i = 0; i < roots.size(); ++i) {
        std::thread([probes, i, path = QFile::encodeName(roots[i])] {
            struct statvfs info
            {
            };
            const int ready = ::statvfs(path.constData(), &info) == 0 ? 1 : 0;
            const std::lock_guard lock(probes->mutex);
            probes->ready[size_t(i)] = ready;
            --probes->pending;
            probes->answered.notify_all();
        }).detach();
    }
    std::unique_lock lock(probes->mutex);
    probes->answered.wait_for(lock, bound, [&] { return probes->pending == 0; });
    std::vector<bool> ready(size_t(roots.size()));
    for (size_t i = 0; i < ready.size(); ++i)
        ready[i] = probes->ready[i] == 1;
    return ready;
}

// Volume labels from udev's /dev/disk/by-label, by device: reading them
// touches no volume.
QHash<QString, QString> LabelsByDevice()
{
    QHash<QString, QString> labels;
    const QDir folder(u"/dev/disk/by-label"_s);
    for (const QFileInfo& link : folder.entryInfoList(QDir::Files | QDir::System)) {
        QString label = link.fileName();
        label.replace(u"\\x20"_s, u" "_s);
        labels.insert(link.symLinkTarget(), label);
    }
    return labels;
}

} // namespace

QList<Drive> MountedDrives()
{
    QFile mountInfo(u"/proc/self/mountinfo"_s);
    if (!mountInfo.open(QIODevice::ReadOnly))
        return {Drive{u"/"_s, u"/"_s}};
    QList<MountEntry> mounts;
    QStringList roots;
    for (const QByteArray& line : mountInfo.readAll().split('\n')) {
        const std::optional<MountEntry> mount = ParseMountInfoLine(line);
        if (!mount || IsPseudoFilesystem(*mount) || roots.contains(mount->root))
            continue;
        mounts.append(*mount);
        roots.append(mount->root);
    }

    const std::vector<bool> ready = ReadyWithin(roots, std::chrono::milliseconds(kReadyTimeoutMs));
    const QHash<QString, QString> labels = LabelsByDevice();
    QList<Drive> drives;
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        if (!ready[size_t(i)])
            continue;
        const QString label = labels.value(mounts[i].source);
        drives.append({mounts[i].root, label.isEmpty() ? mounts[i].root
                                                       : mounts[i].root + u"  ["_s + label + u']'});
    }
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) {
        if ((a.root == u"/"_s) != (b.root == u"/"_s))
            return a.root == u"/"_s;
        return a.root < b.root;
    });
    return drives;
}

} // namespace tallyfold
