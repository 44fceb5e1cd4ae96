#include "windows/DriveList.h"

#include <QSet>
#include <QStorageInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

bool IsPseudoFilesystem(const QStorageInfo& volume)
{
    static const QSet<QByteArray> pseudo = {
        "proc",      "sysfs",   "cgroup",      "cgroup2", "devpts",   "devtmpfs",   "mqueue",
        "debugfs",   "tracefs", "securityfs",  "pstore",  "bpf",      "configfs",   "fusectl",
        "hugetlbfs", "autofs",  "binfmt_misc", "nsfs",    "efivarfs", "rpc_pipefs", "ramfs"};
    if (pseudo.contains(volume.fileSystemType()))
        return true;
    const QString root = volume.rootPath();
    for (const QString& prefix : {u"/proc"_s, u"/sys"_s, u"/dev"_s, u"/run"_s}) {
        if (root == prefix || root.startsWith(prefix + u'/'))
            return !root.startsWith(u"/run/media/"_s); // removable media are mounted there
    }
    return false;
}

} // namespace

QList<Drive> MountedDrives()
{
    QList<Drive> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || IsPseudoFilesystem(volume))
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.name();
        drives.append({root, name.isEmpty() ? root : root + u"  ["_s + name + u']'});
    }
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) {
        if ((a.root == u"/"_s) != (b.root == u"/"_s))
            return a.root == u"/"_s;
        return a.root < b.root;
    });
    return drives;
}

int DriveOf(const QList<Drive>& drives, const QString& path)
{
    int best = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString& root = drives[i].root;
        const bool holds = root == u"/"_s || path == root || path.startsWith(root + u'/');
        if (holds && (best < 0 || root.size() > drives[best].root.size()))
            best = i;
    }
    return best;
}

} // namespace tallyfold
