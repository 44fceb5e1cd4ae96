// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the first run, the caption and the beep.
#include "FileFixtures.h"
#include "ModalDriver.h"
#include "RecordingSounds.h"
#include "TestMain.h"
#include "app/SubMain.h"
#include "app/frmMain.h"
#include "core/AppState.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

const QString kFirstRunTitle = u"Первый запуск! - Укажите директорию сохранения результатов."_s;

} // namespace

class StartUpTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString app_;

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = dir_->path() + u"/app/"_s;
        QDir().mkpath(app_ + u"Книги"_s);
        // Installed, the settings go where the user's settings belong.
        TheAppState() = AppState();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->path() + u"/config"_s));
    }

    void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

    void firstRunAsksForTheResultFolderAndWritesDefaults()
    {
        RecordingSounds sounds;
        AppState& state = TheAppState();
        When(kFirstRunTitle, AlwaysReady, [](QWidget* picker) {
            picker->findChild<QPushButton*>(u"Buttok"_s)->click(); // the first entry: Книги
        });
        const auto window = StartUp(app_, {u"1"_s});
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), u"Tallyfold - 1.2.0"_s);
        QCOMPARE(state.IniPath(), dir_->path() + u"/config/Tallyfold/Tallyfold.ini"_s);
        const QString chosen = app_ + u"Книги/"_s;
        QCOMPARE(ReadBytes(state.IniPath()),
                 (u"[General]\r\nbook="_s + chosen + u"\r\nrezult="_s + chosen +
                  u"\r\nfold=0\r\norig=0\r\nplay=0\r\nprior=0\r\n"_s)
                     .toUtf8());
        QCOMPARE(state.ResultDir, chosen);
        QCOMPARE(state.SourceDir, chosen);
        QVERIFY(!window->PlayCheck()->isChecked());
        QCOMPARE(sounds.beeps, 0); // a first run does not beep
    }

    void cancelledFirstRunEndsWithNothingWritten()
    {
        When(kFirstRunTitle, AlwaysReady,
             [](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Escape); });
        QVERIFY(!StartUp(app_, {}));
        QVERIFY(!QFileInfo::exists(app_ + u"Tallyfold.ini"_s));
        QVERIFY(!QFileInfo::exists(dir_->path() + u"/config"_s));
    }

    void beepOnlyForExactlyOne_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("beeps");
        QTest::newRow("1") << QStringList{u"1"_s} << 1;
        QTest::newRow("none") << QStringList() << 0;
        QTest::newRow("1 1") << QStringList{u"1"_s, u"1"_s} << 0;
        QTest::newRow("01") << QStringList{u"01"_s} << 0;
    }

    void beepOnlyForExactlyOne()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, beeps);
        WriteBytes(app_ + u"Tallyfold.ini"_s, "[General]\r\nbook=\r\nrezult=/tmp/\r\nplay=1\r\n");
        RecordingSounds sounds;
        AppState& state = TheAppState();
        const auto window = StartUp(app_, arguments);
        QVERIFY(window);
        QCOMPARE(sounds.beeps, beeps);
        QVERIFY(window->PlayCheck()->isChecked());
        QCOMPARE(state.SourceDir, u"/tmp/"_s); // an empty "book" falls back to the result folder
    }
};

TALLYFOLD_TEST(StartUpTest)
#include "tst_StartUp.moc"
