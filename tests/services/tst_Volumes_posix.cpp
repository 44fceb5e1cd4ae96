// SPDX-License-Identifier: GPL-3.0-or-later
// The volumes: mounts read from /proc/self/mountinfo, the kernel's own left
// out, and a stalled volume asked without blocking.
#include "TestMain.h"
#include "services/platform/MountInfo_posix.h"
#include "services/platform/Volumes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace tallyfold;

namespace {

// Checks how mountinfo lines become MountEntry values, which mounts count as pseudo filesystems,
// what entry order a mount keeps, and that an unanswering volume does not hold up the caller. The
// parsing tests use literal lines, while the folder and ready-volume tests ask the running system.
// The stall test passes AskEachWithin a question that blocks in StalledVolume until Release. It
// watches the probes through this function, which counts the entries of /proc/self/task, one per
// thread.
int ThreadsOfThisProcess()
{
    return int(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A volume question that blocks on one root until released, as statvfs does
// on a stalled mount, and counts how often each root was asked.
struct StalledVolume
{
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by the mutex. It is never set back, so every question after Release is answered at
    // once.
    bool free = false;
    // Atomic because the test reads it while a probe thread may be asking, and it is changed
    // outside the mutex.
    std::atomic<int> stalledAsks = 0;

    // Runs on the threads that AskEachWithin uses. An empty string is still an answer, since the
    // optional holds a value.
    std::optional<QString> Ask(const QString& root)
    {
        if (root != u"/stalled"_s)
            return QString();
        // Counted before the wait, so a question that is still blocked is included.
        ++stalledAsks;
        std::unique_lock lock(mutex);
        // The predicate covers spurious wake-ups and a Release that came before the wait began.
        released.wait(lock, [this] { return free; });
        return QString();
    }

    void Release()
    {
        const std::lock_guard lock(mutex);
        free = true;
        released.notify_all();
    }
};

} // namespace

class VolumesTest : public QObject
{
    Q_OBJECT
private slots:
    void mountInfoLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("root"); // empty: not readable
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("pseudo");
        QTest::newRow("the root filesystem")
            << QByteArray("29 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw") << u"/"_s
            << u"ext4"_s << u"/dev/vda1"_s << false;
        // A space separates the fields, so one inside a path is written as the four characters
        // \040 and must be decoded.
        QTest::newRow("a card with a space in its mount point")
            << QByteArray("90 29 7:0 / /media/u/MY\\040CARD rw,nosuid - fuseblk /dev/loop0 "
                          "rw,user_id=0")
            << u"/media/u/MY CARD"_s << u"fuseblk"_s << u"/dev/loop0"_s << false;
        QTest::newRow("no optional fields") << QByteArray("35 29 0:6 / /dev rw - devtmpfs udev rw")
                                            << u"/dev"_s << u"devtmpfs"_s << u"udev"_s << true;
        QTest::newRow("proc") << QByteArray("22 29 0:21 / /proc rw shared:12 - proc proc rw")
                              << u"/proc"_s << u"proc"_s << u"proc"_s << true;
        QTest::newRow("a tmpfs under /run") << QByteArray("26 29 0:23 / /run rw - tmpfs tmpfs rw")
                                            << u"/run"_s << u"tmpfs"_s << u"tmpfs"_s << true;
        // This mount lies below /run, yet it is a real volume, so the path prefix alone must not
        // mark it as pseudo.
        QTest::newRow("removable media under /run/media")
            << QByteArray("91 26 8:17 / /run/media/u/USB rw - vfat /dev/sdb1 rw")
            << u"/run/media/u/USB"_s << u"vfat"_s << u"/dev/sdb1"_s << false;
        // The line stops before the lone dash that precedes type and source, so no entry can be
        // made of it.
        QTest::newRow("a cut line")
            << QByteArray("29 1 254:1 / /") << QString() << QString() << QString() << false;
    }

    void mountInfoLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, root);
        QFETCH(QString, type);
        QFETCH(QString, source);
        QFETCH(bool, pseudo);
        const std::optional<MountEntry> mount = ParseMountInfoLine(line);
        QCOMPARE(mount.has_value(), !root.isEmpty());
        // The cut line ends here, as there is no entry to look into.
        if (!mount)
            return;
        QCOMPARE(mount->root, root);
        QCOMPARE(mount->type, type);
        QCOMPARE(mount->source, source);
        QCOMPARE(IsPseudoFilesystem(*mount), pseudo);
    }

    // FAT and exFAT keep the order a player goes by; whether a listing reads
    // it back depends on the driver.
    void theOrderAMountKeeps_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("sector");
        QTest::addColumn<int>("order");
        // The name starts at byte 3, padded with spaces to eight. The literal is split because E
        // is a hex digit and would otherwise be read as part of \x90.
        const QByteArray exfat = QByteArray("\xeb\x76\x90") + "EXFAT   " + QByteArray(500, 0);
        const QByteArray ntfs = QByteArray("\xeb\x52\x90") + "NTFS    " + QByteArray(500, 0);
        const auto mount = [](const char* type) {
            return QByteArray("51 32 7:0 / /media/card rw - ") + type + " /dev/loop0 rw";
        };
        QTest::newRow("vfat") << mount("vfat") << QByteArray() << int(EntryOrder::Listed);
        QTest::newRow("exfat") << mount("exfat") << QByteArray() << int(EntryOrder::Listed);
        QTest::newRow("fusefat") << mount("fuse.fusefat") << QByteArray()
                                 << int(EntryOrder::Listed);
        // The type fuseblk does not say which filesystem is behind it, so the sector decides:
        // exFAT gives Unlisted, while NTFS or an unread sector gives None.
        QTest::newRow("exfat-fuse") << mount("fuseblk") << exfat << int(EntryOrder::Unlisted);
        // Here the subtype names the filesystem, so an empty sector is enough.
        QTest::newRow("exfat-fuse with its subtype")
            << mount("fuseblk.exfat") << QByteArray() << int(EntryOrder::Unlisted);
        QTest::newRow("ntfs-3g") << mount("fuseblk") << ntfs << int(EntryOrder::None);
        QTest::newRow("fuseblk, device unread")
            << mount("fuseblk") << QByteArray() << int(EntryOrder::None);
        // Given an exFAT sector on purpose: a type that is clear by itself must not be overruled
        // by it.
        QTest::newRow("ext4") << mount("ext4") << exfat << int(EntryOrder::None);
        QTest::newRow("tmpfs") << mount("tmpfs") << QByteArray() << int(EntryOrder::None);
    }

    void theOrderAMountKeeps()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, sector);
        QFETCH(int, order);
        const std::optional<MountEntry> mount = ParseMountInfoLine(line);
        QVERIFY(mount);
        // The id is the first field of the line, by which a folder is matched to its mount.
        QCOMPARE(mount->id, 51ULL);
        QCOMPARE(int(OrderOfMount(*mount, sector)), order);
    }

    // The mount of a folder is found by its id: this test's own folder is on
    // no FAT volume.
    void aFolderOfThisMachineKeepsNoOrder()
    {
        QTemporaryDir dir;
        QCOMPARE(EntryOrderOf(dir.path()), EntryOrder::None);
        // A missing folder gives None, the same answer as a volume without an order.
        QCOMPARE(EntryOrderOf(dir.path() + u"/missing"_s), EntryOrder::None);
    }

    // Every entry, hidden ones and folders too: what the player's card holds.
    void theVolumesListingHoldsEveryEntry()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(u"CD1"_s);
        for (const char* name : {"0001.gkf", ".tallyfold-plan"}) {
            QFile file(dir.path() + u'/' + QLatin1StringView(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Result<QStringList> listed = ListInVolumeOrder(dir.path());
        QVERIFY(listed.ok());
        // The listing comes in the volume's own order, which differs between filesystems, so it is
        // sorted before comparing.
        listed.value.sort();
        QCOMPARE(listed.value, (QStringList{u".tallyfold-plan"_s, u"0001.gkf"_s, u"CD1"_s}));
        QCOMPARE(ListInVolumeOrder(dir.path() + u"/missing"_s).error, ENOENT);
    }

    void aStalledVolumeHoldsOneProbeHoweverOftenTheListIsMade()
    {
        // Shared with the question by value: a blocked probe outlives the call that started it,
        // and may outlive this function if a check fails.
        auto volume = std::make_shared<StalledVolume>();
        const VolumeQuestion ask = [volume](const QString& root) { return volume->Ask(root); };
        const int threadsBefore = ThreadsOfThisProcess();
        // If each call started a new probe for the stalled root, twenty calls would leave twenty
        // blocked threads.
        for (int open = 0; open < 20; ++open) {
            QElapsedTimer clock;
            clock.start();
            const auto ready = AskEachWithin({u"/stalled"_s, u"/"_s}, ask);
            // Generous: the bound is what matters, not the exact figure.
            QVERIFY2(clock.elapsed() < kReadyTimeoutMs + 1000, qPrintable(QString::number(open)));
            // Answers stand in the order of the roots: the stalled one has none in time, and "/"
            // must not suffer for it.
            QVERIFY(!ready[0]);
            QVERIFY(ready[1]);
        }
        QCOMPARE(volume->stalledAsks.load(), 1);
        // Retried because the probe of "/" may still be finishing; the one extra thread allowed is
        // the blocked probe.
        QTRY_VERIFY(ThreadsOfThisProcess() <= threadsBefore + 1);

        // Once the volume answers, it is asked again.
        volume->Release();
        // Waits until the released probe is gone, so that the next call does not find it still
        // pending.
        QTRY_COMPARE(ThreadsOfThisProcess(), threadsBefore);
        QVERIFY(AskEachWithin({u"/stalled"_s}, ask)[0]);
        // The second count shows that the root was really asked anew.
        QCOMPARE(volume->stalledAsks.load(), 2);
    }

    void theRootIsReadyAndFirst()
    {
        const QList<Volume> volumes = ReadyVolumes();
        QVERIFY(!volumes.isEmpty());
        QCOMPARE(volumes.first().root, u"/"_s);
    }
};

TALLYFOLD_TEST(VolumesTest)
#include "tst_Volumes_posix.moc"
