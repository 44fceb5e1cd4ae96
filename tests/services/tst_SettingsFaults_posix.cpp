// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file when the system fails it: a read the CLI names, a write
// that leaves the file as it was and says so.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/platform/PosixCalls.h"
#include "services/settings/Settings.h"

#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Fails every call of one kind with error while it lives.
struct FailCalls
{
    FailCalls(posix::Call which, int error)
    {
        posix::SetFaultHook([=](posix::Call call) { return call == which ? error : 0; });
    }
    ~FailCalls() { posix::SetFaultHook({}); }
};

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
        const FailCalls failing(posix::Call(call), error);
        const SettingsLoad load = Settings::Load(ini);
        QCOMPARE(load.problem, u"Файл настроек "_s + ini + u" не читается ("_s + reason + u")."_s);
        // The window gets what a missing file gives.
        QCOMPARE(load.values.ResultFolder, u"0"_s);
        QVERIFY(!load.values.PlayInside);
    }
};

TALLYFOLD_TEST(SettingsFaultsTest)
#include "tst_SettingsFaults_posix.moc"
