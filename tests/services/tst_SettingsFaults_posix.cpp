// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file when the system fails it: a read the CLI names, a write
// that leaves the file as it was and says so, a folder that takes no new names.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/platform/PosixCalls.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Fails the n-th call of one kind (counting from 1) with error while it lives.
struct FailCall
{
    FailCall(posix::Call which, int n, int error)
    {
        auto count = std::make_shared<int>(0);
        posix::SetFaultHook(
            [=](posix::Call call) { return call == which && ++*count == n ? error : 0; });
    }
    ~FailCall() { posix::SetFaultHook({}); }
};

ino_t Inode(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

const QByteArray kBefore = "[General]\r\nrezult=/res/\r\nplay=0\r\n";

} // namespace

class SettingsFaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void unreadableFileIsNamed_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("open refused") << int(posix::Call::Open) << EACCES << u"нет доступа"_s;
        QTest::newRow("read fails") << int(posix::Call::Read) << EIO << u"ошибка ввода-вывода"_s;
    }

    void unreadableFileIsNamed()
    {
        QFETCH(int, call);
        QFETCH(int, error);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        WriteBytes(ini, "[General]\r\nrezult=/res/\r\nplay=1\r\n");
        const FailCall failing(posix::Call(call), 1, error);
        const SettingsLoad load = Settings::Load(ini);
        QCOMPARE(load.problem, u"Файл настроек "_s + ini + u" не читается ("_s + reason + u")."_s);
        // The window gets what a missing file gives.
        QCOMPARE(load.values.ResultFolder, u"0"_s);
        QVERIFY(!load.values.PlayInside);
    }

    // Neither waited on nor read: the window gets what a missing file gives,
    // and a setting saved leaves what stands there alone.
    void notARegularFileIsNotRead_data()
    {
        QTest::addColumn<bool>("fifo"); // else a link to /dev/zero
        QTest::newRow("a FIFO") << true;
        QTest::newRow("a link to /dev/zero") << false;
    }

    void notARegularFileIsNotRead()
    {
        QFETCH(bool, fifo);
        const QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(u"/dev/zero"_s, ini));
        const SettingsLoad load = Settings::Load(ini);
        QCOMPARE(load.problem, u"Файл настроек "_s + ini + u" — это не обычный файл."_s);
        QCOMPARE(load.values.ResultFolder, u"0"_s);
        QVERIFY(!load.values.PlayInside);
        SetSettingsFile(ini);
        QCOMPARE(SavePlayInside(true).error, EINVAL);
        QCOMPARE(QFileInfo(ini).isSymLink(), !fifo);
    }

    void failedWriteLeavesTheFileAndSaysSo_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("nth");
        QTest::addColumn<int>("error");
        // The first open is the read of the file, the second asks whether it may be written.
        QTest::newRow("a file that may not be written") << int(posix::Call::Open) << 2 << EACCES;
        QTest::newRow("the new file's data") << int(posix::Call::Write) << 1 << ENOSPC;
        QTest::newRow("its sync") << int(posix::Call::Fsync) << 1 << EIO;
        QTest::newRow("the rename over the file") << int(posix::Call::Rename) << 1 << EIO;
    }

    void failedWriteLeavesTheFileAndSaysSo()
    {
        QFETCH(int, call);
        QFETCH(int, nth);
        QFETCH(int, error);
        const QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        WriteBytes(ini, kBefore);
        SetSettingsFile(ini);
        OpResult saved;
        {
            const FailCall failing(posix::Call(call), nth, error);
            saved = SavePlayInside(true);
        }
        QCOMPARE(saved.error, error);
        QCOMPARE(ReadBytes(ini), kBefore);
        QCOMPARE(Entries(dir.path()), QStringList{u"Tallyfold.ini"_s});
    }

    // A folder that takes no new names cannot have the file replaced; a
    // writable file there is rewritten where it stands.
    void folderRefusingNewNamesGetsAnInPlaceWrite()
    {
        const QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        WriteBytes(ini, kBefore);
        SetSettingsFile(ini);
        const ino_t before = Inode(ini);
        OpResult saved;
        {
            const FailCall failing(posix::Call::OpenUnnamed, 1, EACCES);
            saved = SavePlayInside(true);
        }
        QCOMPARE(saved.error, 0);
        QCOMPARE(ReadBytes(ini), QByteArray("[General]\r\nrezult=/res/\r\nplay=1\r\n"));
        QCOMPARE(Inode(ini), before);
    }
};

TALLYFOLD_TEST(SettingsFaultsTest)
#include "tst_SettingsFaults_posix.moc"
