// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file lives, folder values read back, a folder that
// refuses new files, links and rights: the parts of the settings that
// depend on the system.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/names/FileNames.h"
#include "services/paths/AllCorrector.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

const QString kGeneral = u"General"_s;

} // namespace

class SettingsPlaceTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString ini_;

private slots:
    void init()
    {
        ini_ = dir_.filePath(u"Tallyfold.ini"_s);
        QFile::remove(ini_);
        SetSettingsFile(ini_);
    }

    void folderValuesGetTheirSlash_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("folder");
        QTest::newRow("edited by hand") << QByteArray("/home/u/res") << u"/home/u/res/"_s;
        QTest::newRow("as written") << QByteArray("/home/u/res/") << u"/home/u/res/"_s;
        QTest::newRow("root") << QByteArray("/") << u"/"_s;
        QTest::newRow("empty stays empty") << QByteArray() << QString();
        QTest::newRow("no path stays as it is") << QByteArray("0") << u"0"_s;
    }

    void folderValuesGetTheirSlash()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, folder);
        WriteBytes(ini_, "[General]\r\nrezult=" + value + "\r\n");
        QCOMPARE(IniReadFolder(ini_, kGeneral, u"rezult"_s), folder);
    }

    // A folder named in CP1251 bytes, as a Windows archive leaves it, is
    // held in the file as those bytes: Load gets the folder --result would,
    // and a setter writes the same bytes back.
    void aFolderNamedInOtherBytesIsKeptAsItsBytes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("the result folder") << u"rezult"_s;
        QTest::newRow("the source folder") << u"book"_s;
    }

    void aFolderNamedInOtherBytesIsKeptAsItsBytes()
    {
        QFETCH(QString, key);
        const RawNamedFolder raw(QFile::encodeName(dir_.path()) + "/\xca\xed\xe8\xe3\xe8"); // Книги
        QVERIFY(raw.made);
        const QByteArray& folder = raw.path;
        const QByteArray file = "[General]\r\n" + key.toUtf8() + '=' + folder + "/\r\n";
        WriteBytes(ini_, file);
        const Settings values = Settings::Load(ini_).values;
        const QString read = key == u"rezult"_s ? values.ResultFolder : values.SourceFolder;
        QCOMPARE(read, FileNameFromBytes(folder + '/'));
        QVERIFY(FolderExists(read));

        QVERIFY(QFile::remove(ini_));
        QVERIFY((key == u"rezult"_s ? SaveResultFolder(read) : SaveSourceFolder(read)).ok());
        QCOMPARE(ReadBytes(ini_), file);
    }

    void writableFileInAFolderThatIsNotIsWrittenInPlace()
    {
        QVERIFY(WriteFirstRunDefaults(u"/home/u/"_s).ok());
        // An immutable folder refuses new entries even to root; its files stay writable.
        const int folder =
            ::open(QFile::encodeName(dir_.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folder >= 0);
        int flags = 0;
        if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0 ||
            ::ioctl(folder, FS_IOC_SETFLAGS, &(flags = flags | FS_IMMUTABLE_FL)) != 0) {
            ::close(folder);
            QSKIP("this filesystem or user cannot make a folder immutable");
        }
        QVERIFY(SavePlayInside(true).ok());
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
        ::close(folder);
        QCOMPARE(IniRead(ini_, kGeneral, u"play"_s), u"1"_s);
    }

    // As an editor saves: a settings file kept elsewhere behind a link stays
    // there and the link stays a link; rights set on the file stay set.
    void writeKeepsTheLinkAndTheRights()
    {
        const QString real = dir_.filePath(u"kept/real.ini"_s);
        QVERIFY(QDir().mkpath(dir_.filePath(u"kept"_s)));
        WriteBytes(real, "[General]\r\nplay=0\r\n");
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(u"kept/real.ini"_s, ini_));
        QCOMPARE(SavePlayInside(true).error, 0);
        QCOMPARE(QFileInfo(ini_).symLinkTarget(), real);
        QCOMPARE(ReadBytes(real), QByteArray("[General]\r\nplay=1\r\n"));
        QCOMPARE(QFile::permissions(real),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        RemoveTree(dir_.filePath(u"kept"_s));
    }

    void settingsLocation_data()
    {
        QTest::addColumn<QString>("where"); // the program folder
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("xdgSet");
        QTest::addColumn<QString>("expected"); // "beside", "xdg" or "home"
        QTest::newRow("installed, XDG_CONFIG_HOME set")
            << u"installed"_s << false << true << u"xdg"_s;
        QTest::newRow("installed, XDG_CONFIG_HOME unset")
            << u"installed"_s << false << false << u"home"_s;
        QTest::newRow("portable copy: the file is there")
            << u"installed"_s << true << true << u"beside"_s;
        QTest::newRow("read-only folder, the file is there")
            << u"read-only"_s << true << true << u"beside"_s;
        QTest::newRow("the build tree") << u"build"_s << false << true << u"beside"_s;
        // Known by its CMakeCache.txt, not by a path built into the program.
        QTest::newRow("a build tree elsewhere") << u"other build"_s << false << true << u"beside"_s;
    }

    // Root gets no exception: the program folders here are writable for it.
    void settingsLocation()
    {
        QFETCH(QString, where);
        QFETCH(bool, fileThere);
        QFETCH(bool, xdgSet);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        QString app = scratch.path() + u"/lib/"_s;
        if (where == u"build"_s)
            app = AppFolder();
        QDir().mkpath(app);
        if (where == u"other build"_s)
            WriteBytes(scratch.path() + u"/CMakeCache.txt"_s, "# CMake\n");
        const QString beside = app + u"Tallyfold.ini"_s;
        if (fileThere)
            WriteBytes(beside, "[General]\r\n");
        if (where == u"read-only"_s)
            QFile::setPermissions(app, QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(scratch.path() + u"/home"_s));
        if (xdgSet)
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path() + u"/xdg"_s));
        else
            qunsetenv("XDG_CONFIG_HOME");
        const QString resolved = ResolveIniPath(app);
        qputenv("HOME", savedHome);
        if (savedXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedXdg);
        QFile::setPermissions(app, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString path = expected == u"beside"_s ? beside
                             : expected == u"xdg"_s
                                 ? scratch.path() + u"/xdg/Tallyfold/Tallyfold.ini"_s
                                 : scratch.path() + u"/home/.config/Tallyfold/Tallyfold.ini"_s;
        QCOMPARE(resolved, path);
    }
};

TALLYFOLD_TEST(SettingsPlaceTest)
#include "tst_SettingsPlace_posix.moc"
