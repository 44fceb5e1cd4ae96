// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the first run, the caption and the beep.
#include "FileFixtures.h"
#include "ModalDriver.h"
#include "RecordingSounds.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "app/SubMain.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "services/paths/PathForm.h"
#include "windows/Vexod.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Calls StartUp inside the test process with a scratch program folder and a list of arguments,
// then checks the window it returns, the shared AppState and the settings on disk. init gives each
// row a new temporary folder, a reset AppState and a configuration folder of its own. Tests that
// first write Tallyfold.ini into the program folder expect no first-run picker; the others have to
// answer or cancel it. A box blocks StartUp while it is up, so its answer is arranged with When or
// PressInMessage before the call.
const QString kFirstRunTitle = u"Первый запуск! - Укажите директорию сохранения результатов."_s;

} // namespace

class StartUpTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    // Ends with a separator, so file names are appended to it directly.
    QString app_;

private slots:
    void init()
    {
        // Assigning a new folder destroys the previous one, and with it the files of the test
        // before.
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = dir_->path() + u"/app/"_s;
        // The only subfolder, which makes it the picker's first entry in the first-run test.
        QDir().mkpath(app_ + u"Книги"_s);
        // Installed, the settings go where the user's settings belong.
        TheAppState() = AppState();
        // Must be set before StartUp works out where the settings go; it keeps the tests away from
        // the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->path() + u"/config"_s));
    }

    void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

    // One click in the picker settles both folders: the chosen path, with its trailing separator,
    // is written as "book" and "rezult" and ends up in SourceDir and ResultDir.
    void firstRunAsksForTheResultFolderAndWritesDefaults()
    {
        RecordingSounds sounds;
        AppState& state = TheAppState();
        When(kFirstRunTitle, AlwaysReady, [](QWidget* picker) {
            picker->findChild<QPushButton*>(u"Buttok"_s)->click(); // the first entry: Книги
        });
        // The same argument earns one beep in beepOnlyForExactlyOne; on a first run the count must
        // stay at 0.
        const auto window = StartUp(app_, {u"1"_s});
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), u"Tallyfold - 1.3.0"_s);
        QCOMPARE(state.IniPath(), dir_->path() + u"/config/Tallyfold/Tallyfold.ini"_s);
        const QString chosen = app_ + u"Книги/"_s;
        // Compared as bytes, which pins the order of the keys, the CRLF line ends and the UTF-8
        // form of the Cyrillic folder name.
        QCOMPARE(ReadBytes(state.IniPath()),
                 (u"[General]\r\nbook="_s + chosen + u"\r\nrezult="_s + chosen +
                  u"\r\nfold=0\r\norig=0\r\nplay=0\r\nprior=0\r\n"_s)
                     .toUtf8());
        QCOMPARE(state.ResultDir, chosen);
        QCOMPARE(state.SourceDir, chosen);
        QVERIFY(!window->PlayCheck()->isChecked());
        QCOMPARE(sounds.beeps, 0); // a first run does not beep
    }

    // An installed program's folder is no place for books: the first run's
    // picker starts at home there, and says where it is. So it does for a
    // folder the user may write that the installer marked as its own.
    void firstRunOfAnInstalledProgramStartsAtHome_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("a folder it cannot write") << false;
        QTest::newRow("the installer's mark in a writable folder") << true;
    }

    // Two ways to look installed must give the same result: a program folder that is read-only, or
    // a writable one holding the file Tallyfold.installed. The picker is cancelled each time,
    // because only its starting folder matters.
    void firstRunOfAnInstalledProgramStartsAtHome()
    {
        QFETCH(bool, marked);
        ScratchMount installed("1m");
        TALLYFOLD_REQUIRE_MOUNT(installed);
        const QString appDir = installed.path() + u"bin/"_s;
        // Made before the filesystem turns read-only, since nothing can be created on it
        // afterwards.
        QVERIFY(QDir().mkpath(appDir + u"X11"_s));
        if (marked)
            WriteBytes(appDir + u"Tallyfold.installed"_s, "Tallyfold 1.3.0\r\n");
        else if (!installed.MakeReadOnly())
            QSKIP("the scratch filesystem cannot be made read-only here");
        const QString home = dir_->path() + u"/home/"_s;
        QVERIFY(QDir().mkpath(home + u"Книги"_s));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir_->path() + u"/home"_s));
        QString startedIn;
        QString pathShown;
        When(kFirstRunTitle, AlwaysReady, [&](QWidget* picker) {
            // Read while the picker is up, because StartUp returns only after Escape has closed
            // it. The cast relies on the window with this title being a Vexod.
            startedIn = static_cast<Vexod*>(picker)->CurrentPath();
            pathShown = picker->findChild<QLabel*>(u"Dirpath"_s)->text();
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        QVERIFY(!StartUp(appDir, {}));
        qputenv("HOME", oldHome);
        // Both sides end in a separator after this, so a path given with or without one compares
        // equal.
        QCOMPARE(WithTrailingSeparator(startedIn), home);
        QCOMPARE(WithTrailingSeparator(pathShown), home);
    }

    void cancelledFirstRunEndsWithNothingWritten()
    {
        When(kFirstRunTitle, AlwaysReady,
             [](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Escape); });
        QVERIFY(!StartUp(app_, {}));
        QVERIFY(!QFileInfo::exists(app_ + u"Tallyfold.ini"_s));
        // Looks for the whole configuration folder, so even an empty directory left behind by a
        // cancelled start would fail.
        QVERIFY(!QFileInfo::exists(dir_->path() + u"/config"_s));
    }

    // As a file manager hands it over: a folder without its trailing
    // separator, or a file, which stands for its folder as a drop does.
    void aFolderOnTheCommandLineIsOpened_data()
    {
        QTest::addColumn<QString>("argument"); // inside the book folder
        QTest::newRow("the folder") << QString();
        QTest::newRow("a file in it") << u"cover.jpg"_s;
    }

    // Both rows must lead to the same book. The empty argument passes the folder with its last
    // separator chopped off, ".../Книга"; the other passes ".../Книга/cover.jpg". Either way
    // SourceDir ends up as ".../Книга/".
    void aFolderOnTheCommandLineIsOpened()
    {
        QFETCH(QString, argument);
        WriteBytes(app_ + u"Tallyfold.ini"_s, "[General]\r\nbook=\r\nrezult=/tmp/\r\n");
        const QString book = dir_->path() + u"/Загрузки/Книга/"_s;
        // Two discs of three tracks give the 6 files in 2 folders of the message; cover.jpg is not
        // an mp3 and must not raise the count.
        for (const QString& disc : {u"CD1"_s, u"CD2"_s}) {
            QDir().mkpath(book + disc);
            for (int t = 1; t <= 3; ++t)
                WriteBytes(book + disc + u"/0%1.mp3"_s.arg(t), "x");
        }
        WriteBytes(book + u"cover.jpg"_s, "x");
        QString said;
        PressInMessage(u"Сообщение."_s, 1, &said);
        const auto window = StartUp(app_, {argument.isEmpty() ? book.chopped(1) : book + argument});
        QVERIFY(window);
        QCOMPARE(said, book + u"\nОбнаружено 6 mp3-файлов в 2 папках."_s);
        QCOMPARE(TheAppState().SourceDir, book);
        QCOMPARE(TheAppState().FileCount, 6);
        QVERIFY(window->Namep()->isEnabled());
        QVERIFY(window->ButtStart()->isEnabled());
        QCOMPARE(window->Namet()->text(), u"Book1"_s);
    }

    void anArgumentThatIsNoFolderIsIgnored_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("1, even with a folder of that name") << QStringList{u"1"_s};
        QTest::newRow("two folders") << QStringList{u"/tmp"_s, u"/tmp"_s};
    }

    void anArgumentThatIsNoFolderIsIgnored()
    {
        QFETCH(QStringList, arguments);
        WriteBytes(app_ + u"Tallyfold.ini"_s, "[General]\r\nbook=\r\nrezult=/tmp/\r\n");
        // With this folder in the current directory, "1" would resolve as a relative path, so the
        // row shows that the argument is not taken for a folder even then.
        QDir(QDir::currentPath()).mkdir(u"1"_s);
        const auto window = StartUp(app_, arguments);
        // Removed ahead of the checks, because a failing QVERIFY returns at once and would leave
        // the folder behind.
        QDir(QDir::currentPath()).rmdir(u"1"_s);
        QVERIFY(window);
        QVERIFY(!window->Namep()->isEnabled());
        QCOMPARE(VisibleWindowsOtherThan(window.get()), 0);
    }

    void anArgumentThatNamesNothingIsSaid_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no such folder") << u"/no/such/folder"_s << u"/no/such/folder"_s;
        QTest::newRow("relative, shown absolute")
            << u"no/such"_s << QDir::currentPath() + u"/no/such"_s;
    }

    // A wrong path is reported but does not stop the start: the window still opens, without a
    // book. A relative argument is shown resolved against the current directory, so "no/such"
    // appears as that directory followed by "/no/such".
    void anArgumentThatNamesNothingIsSaid()
    {
        QFETCH(QString, argument);
        QFETCH(QString, shown);
        WriteBytes(app_ + u"Tallyfold.ini"_s, "[General]\r\nbook=\r\nrezult=/tmp/\r\n");
        QString said;
        PressInMessage(u"Ошибка!"_s, 1, &said);
        const auto window = StartUp(app_, {argument});
        QVERIFY(window);
        QCOMPARE(said, u"Папка не найдена: "_s + shown);
        QVERIFY(!window->Namep()->isEnabled());
        // The failed argument leaves the folder taken from the settings in place.
        QCOMPARE(TheAppState().SourceDir, u"/tmp/"_s);
    }

    void eachOptionLoadsIntoItsBox_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("ticked"); // the one box ticked, or none
        QTest::newRow("none") << QByteArray("play=0\r\norig=0\r\nprior=0\r\n") << QString();
        QTest::newRow("play") << QByteArray("play=1\r\norig=0\r\nprior=0\r\n") << u"PlayCheck"_s;
        QTest::newRow("orig") << QByteArray("play=0\r\norig=1\r\nprior=0\r\n") << u"DelCheck"_s;
        QTest::newRow("prior") << QByteArray("play=0\r\norig=0\r\nprior=1\r\n") << u"PriorCheck"_s;
    }

    void eachOptionLoadsIntoItsBox()
    {
        QFETCH(QByteArray, options);
        QFETCH(QString, ticked);
        // The options follow "rezult" directly, so they fall under the same [General] section.
        WriteBytes(app_ + u"Tallyfold.ini"_s, "[General]\r\nrezult=/tmp/\r\n" + options);
        const auto window = StartUp(app_, {});
        QVERIFY(window);
        const AppState& state = TheAppState();
        // Pairs each box with the flag it should mirror, so a setting loaded into the wrong box or
        // the wrong flag shows up. The flags are copied here, after StartUp has filled them.
        const std::pair<QCheckBox*, std::int16_t> boxes[] = {
            {window->PlayCheck(), state.Options.PlayInside},
            {window->DelCheck(), state.Options.DeleteSource},
            {window->PriorCheck(), state.Options.HighPriority}};
        for (const auto& [box, flag] : boxes) {
            // For the "none" row the name is empty and matches no box, so all three must be
            // unticked with their flags at 0.
            const bool on = box->objectName() == ticked;
            QVERIFY2(box->isChecked() == on, qPrintable(box->objectName()));
            QCOMPARE(flag, std::int16_t(on ? 1 : 0));
        }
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
        // "01" is not the beep's argument and is looked up as a folder, which brings up the error
        // box; it needs an answer or StartUp would keep waiting. "1 1" brings up no box, as two
        // arguments are ignored.
        if (arguments == QStringList{u"01"_s})
            PressInMessage(u"Ошибка!"_s, 1); // a folder of that name is not there
        const auto window = StartUp(app_, arguments);
        QVERIFY(window);
        QCOMPARE(sounds.beeps, beeps);
        QVERIFY(window->PlayCheck()->isChecked());
        QCOMPARE(state.SourceDir, u"/tmp/"_s); // an empty "book" falls back to the result folder
    }
};

TALLYFOLD_TEST(StartUpTest)
#include "tst_StartUp.moc"
