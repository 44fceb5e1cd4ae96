// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/MountInfo_posix.h"

#include "services/names/FileNames.h"

#include <QList>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Mount points write space, tab, newline and backslash as octal escapes.
QByteArray Unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

std::optional<MountEntry> ParseMountInfoLine(const QByteArray& line)
{
    // id parent major:minor root mountpoint options [optional…] - type source super
    const QList<QByteArray> fields = line.trimmed().split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
        return std::nullopt;
    // A mount point is a path: its bytes travel as a file name's do.
    return MountEntry{FileNameFromBytes(Unescape(fields[4])), QString::fromUtf8(fields[dash + 1]),
                      QString::fromUtf8(Unescape(fields[dash + 2])), fields[0].toULongLong()};
}

bool IsPseudoFilesystem(const MountEntry& mount)
{
    static const QSet<QString> pseudo = {
        u"proc"_s,     u"sysfs"_s,       u"cgroup"_s,   u"cgroup2"_s,  u"devpts"_s,
        u"devtmpfs"_s, u"mqueue"_s,      u"debugfs"_s,  u"tracefs"_s,  u"securityfs"_s,
        u"pstore"_s,   u"bpf"_s,         u"configfs"_s, u"fusectl"_s,  u"hugetlbfs"_s,
        u"autofs"_s,   u"binfmt_misc"_s, u"nsfs"_s,     u"efivarfs"_s, u"rpc_pipefs"_s,
        u"ramfs"_s};
    if (pseudo.contains(mount.type))
        return true;
    const QString& root = mount.root;
    for (const QString& prefix : {u"/proc"_s, u"/sys"_s, u"/dev"_s, u"/run"_s}) {
        if (root == prefix || root.startsWith(prefix + u'/'))
            return !root.startsWith(u"/run/media/"_s); // removable media are mounted there
    }
    return false;
}

EntryOrder OrderOfMount(const MountEntry& mount, const QByteArray& bootSector)
{
    // The kernel's drivers and fusefat read the folder from the volume.
    static const QSet<QString> listed = {u"vfat"_s, u"msdos"_s, u"exfat"_s, u"fuse.fusefat"_s};
    if (listed.contains(mount.type))
        return EntryOrder::Listed;
    // exfat-fuse keeps what it wrote in memory and lists that, in reverse.
    static const QSet<QString> unlisted = {u"fuse.exfat"_s, u"fuseblk.exfat"_s,
                                           u"fuse.exfat-fuse"_s, u"fuseblk.exfat-fuse"_s};
    if (unlisted.contains(mount.type))
        return EntryOrder::Unlisted;
    if (mount.type == u"fuseblk"_s && bootSector.mid(3, 8) == "EXFAT   ")
        return EntryOrder::Unlisted;
    return EntryOrder::None;
}

} // namespace tallyfold
