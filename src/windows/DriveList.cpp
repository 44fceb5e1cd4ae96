// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/DriveList.h"

#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"

#include <QSet>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

// What the questions of one listing share; a late answer writes into this
// and is dropped with it.
struct Answers
{
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::optional<QString>> values;
    int pending = 0;
};

// The roots whose question is still under way, from this listing or an
// earlier one. Never destroyed: a detached question may end after main.
struct InFlight
{
    std::mutex mutex;
    QSet<QString> roots;

    static InFlight& Instance()
    {
        static auto* inFlight = new InFlight;
        return *inFlight;
    }

    // Claims root for a new question; false while one is still under way.
    bool Claim(const QString& root)
    {
        const std::lock_guard lock(mutex);
        if (roots.contains(root))
            return false;
        roots.insert(root);
        return true;
    }

    void Release(const QString& root)
    {
        const std::lock_guard lock(mutex);
        roots.remove(root);
    }
};

} // namespace

std::vector<std::optional<QString>> AskEachWithin(const QStringList& roots,
                                                  const VolumeQuestion& ask)
{
    auto answers = std::make_shared<Answers>();
    answers->values.resize(size_t(roots.size()));
    InFlight& inFlight = InFlight::Instance();
    for (qsizetype i = 0; i < roots.size(); ++i) {
        // A volume that still has not answered an earlier question is not
        // ready; asking again would only block one more thread on it.
        const QString& root = roots[i];
        if (!inFlight.Claim(root))
            continue;
        {
            const std::lock_guard lock(answers->mutex);
            ++answers->pending;
        }
        try {
            std::thread([answers, i, ask, root, &inFlight] {
                std::optional<QString> value = ask(root);
                inFlight.Release(root);
                const std::lock_guard lock(answers->mutex);
                answers->values[size_t(i)] = std::move(value);
                --answers->pending;
                answers->answered.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: that volume is not ready this time.
            inFlight.Release(root);
            const std::lock_guard lock(answers->mutex);
            --answers->pending;
        }
    }
    std::unique_lock lock(answers->mutex);
    answers->answered.wait_for(lock, std::chrono::milliseconds(kReadyTimeoutMs),
                               [&] { return answers->pending == 0; });
    // Answers that come later must not reach the caller's copy.
    return answers->values;
}

std::optional<MountEntry> ParseMountInfoLine(const QByteArray& line)
{
    // id parent major:minor root mountpoint options [optional…] - type source super
    const QList<QByteArray> fields = line.trimmed().split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
        return std::nullopt;
    // A mount point is a path: its bytes travel as a file name's do.
    return MountEntry{FileNameFromBytes(Unescape(fields[4])), QString::fromUtf8(fields[dash + 1]),
                      QString::fromUtf8(Unescape(fields[dash + 2]))};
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

QString DriveCaption(const QString& root, const QString& label)
{
    return label.isEmpty() ? root : root + u"  ["_s + label + u']';
}

int DriveOf(const QList<Drive>& drives, const QString& path)
{
    int best = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString& root = drives[i].root;
        const QString prefix = root.endsWith(kPathSeparator) ? root : root + kPathSeparator;
        const bool holds = path == root || path.startsWith(prefix);
        if (holds && (best < 0 || root.size() > drives[best].root.size()))
            best = i;
    }
    return best;
}

} // namespace tallyfold
