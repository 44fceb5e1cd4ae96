// SPDX-License-Identifier: GPL-3.0-or-later
// The volumes: mounts read from /proc/self/mountinfo, the kernel's own left
// out, and a stalled volume asked without blocking.
#include "TestMain.h"
#include "services/platform/MountInfo_posix.h"
#include "services/platform/Volumes.h"

#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace tallyfold;

namespace {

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
    bool free = false;
    std::atomic<int> stalledAsks = 0;

    std::optional<QString> Ask(const QString& root)
    {
        if (root != u"/stalled"_s)
            return QString();
        ++stalledAsks;
        std::unique_lock lock(mutex);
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
        QTest::newRow("removable media under /run/media")
            << QByteArray("91 26 8:17 / /run/media/u/USB rw - vfat /dev/sdb1 rw")
            << u"/run/media/u/USB"_s << u"vfat"_s << u"/dev/sdb1"_s << false;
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
        if (!mount)
            return;
        QCOMPARE(mount->root, root);
        QCOMPARE(mount->type, type);
        QCOMPARE(mount->source, source);
        QCOMPARE(IsPseudoFilesystem(*mount), pseudo);
    }

    void aStalledVolumeHoldsOneProbeHoweverOftenTheListIsMade()
    {
        auto volume = std::make_shared<StalledVolume>();
        const VolumeQuestion ask = [volume](const QString& root) { return volume->Ask(root); };
        const int threadsBefore = ThreadsOfThisProcess();
        for (int open = 0; open < 20; ++open) {
            QElapsedTimer clock;
            clock.start();
            const auto ready = AskEachWithin({u"/stalled"_s, u"/"_s}, ask);
            // Generous: the bound is what matters, not the exact figure.
            QVERIFY2(clock.elapsed() < kReadyTimeoutMs + 1000, qPrintable(QString::number(open)));
            QVERIFY(!ready[0]);
            QVERIFY(ready[1]);
        }
        QCOMPARE(volume->stalledAsks.load(), 1);
        QTRY_VERIFY(ThreadsOfThisProcess() <= threadsBefore + 1);

        // Once the volume answers, it is asked again.
        volume->Release();
        QTRY_COMPARE(ThreadsOfThisProcess(), threadsBefore);
        QVERIFY(AskEachWithin({u"/stalled"_s}, ask)[0]);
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
