// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: IniRead, IniWrite, WriteFirstRunDefaults, its location.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/AllCorrector.h"
#include "services/IniEditor.h"

#include <QDir>
#include <QFile>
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

class SettingsTest : public QObject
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

    void firstRunDefaultsInOrder()
    {
        WriteFirstRunDefaults(u"/home/u/Книги/"_s);
        QCOMPARE(ReadBytes(ini_),
                 QByteArray("[General]\r\n"
                            "book=/home/u/\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8/\r\n"
                            "rezult=/home/u/\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8/\r\n"
                            "fold=0\r\n"
                            "orig=0\r\n"
                            "play=0\r\n"
                            "prior=0\r\n"));
        QCOMPARE(IniRead(ini_, kGeneral, u"rezult"_s), u"/home/u/Книги/"_s);
    }

    void rewriteKeepsPlaceAndOtherLines()
    {
        WriteBytes(ini_, "; kept comment\r\n[general]\r\nbook=/a/\r\nPLAY = 0\r\nprior=0\r\n\r\n"
                         "[Other]\nplay=7\n");
        SaveSetting(kGeneral, u"play"_s, u"1"_s);
        SaveSetting(kGeneral, u"play"_s, u"1"_s);
        SaveSetting(kGeneral, u"orig"_s, u"1"_s);
        QCOMPARE(ReadBytes(ini_),
                 QByteArray("; kept comment\r\n[general]\r\nbook=/a/\r\nPLAY =1\r\n"
                            "prior=0\r\norig=1\r\n\r\n[Other]\nplay=7\n"));
        QCOMPARE(IniRead(ini_, kGeneral, u"play"_s), u"1"_s);
        QCOMPARE(IniRead(ini_, u"other"_s, u"PLAY"_s), u"7"_s);
    }

    void missingSectionAndUnterminatedLastLine()
    {
        WriteBytes(ini_, "[Other]\nx=1");
        SaveSetting(kGeneral, u"book"_s, u"/b/"_s);
        QCOMPARE(ReadBytes(ini_), QByteArray("[Other]\nx=1\r\n[General]\r\nbook=/b/\r\n"));
    }

    void readDefaults_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("value");
        QTest::newRow("no file") << QByteArray() << u"0"_s;
        QTest::newRow("no key") << QByteArray("[General]\r\nbook=/a/\r\n") << u"0"_s;
        QTest::newRow("empty value") << QByteArray("[General]\r\nplay=\r\n") << QString();
        QTest::newRow("key in another section") << QByteArray("[X]\r\nplay=1\r\n") << u"0"_s;
        QTest::newRow("lf only") << QByteArray("[General]\nplay=1\n") << u"1"_s;
        QTest::newRow("long value cut")
            << QByteArray("[General]\r\nplay=" + QByteArray(300, 'v')) << QString(254, u'v');
    }

    void readDefaults()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, value);
        if (!contents.isEmpty())
            WriteBytes(ini_, contents);
        QCOMPARE(IniRead(ini_, kGeneral, u"play"_s), value);
    }

    void valueWithLineBreakIsNotWritten()
    {
        WriteFirstRunDefaults(u"/a/"_s);
        const QByteArray before = ReadBytes(ini_);
        SaveSetting(kGeneral, u"book"_s, u"/a/\r\nrezult=/evil/"_s);
        SaveSetting(kGeneral, u"book"_s, u"/a/\nx"_s);
        QCOMPARE(ReadBytes(ini_), before);
    }

    void writeReplacesTheFileAtOnce()
    {
        WriteFirstRunDefaults(u"/home/u/"_s);
        // A second name for the file as it was: a write in place would change it too.
        const QString before = dir_.filePath(u"before.ini"_s);
        QFile::remove(before);
        QCOMPARE(::link(QFile::encodeName(ini_).constData(), QFile::encodeName(before).constData()),
                 0);
        const QByteArray old = ReadBytes(before);
        SaveSetting(kGeneral, u"play"_s, u"1"_s);
        QCOMPARE(ReadBytes(before), old);
        QVERIFY(ReadBytes(ini_).contains("play=1\r\n"));
        QCOMPARE(Entries(dir_.path()), (QStringList{u"Tallyfold.ini"_s, u"before.ini"_s}));
        QFile::remove(before);
    }

    void byteOrderMarkIsReadAndKept()
    {
        WriteBytes(ini_, "\xEF\xBB\xBF[General]\r\nrezult=/res/\r\n");
        QCOMPARE(IniRead(ini_, kGeneral, u"rezult"_s), u"/res/"_s);
        SaveSetting(kGeneral, u"play"_s, u"1"_s);
        QCOMPARE(ReadBytes(ini_),
                 QByteArray("\xEF\xBB\xBF[General]\r\nrezult=/res/\r\nplay=1\r\n"));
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

    void writableFileInAFolderThatIsNotIsWrittenInPlace()
    {
        WriteFirstRunDefaults(u"/home/u/"_s);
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
        SaveSetting(kGeneral, u"play"_s, u"1"_s);
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
        ::close(folder);
        QCOMPARE(IniRead(ini_, kGeneral, u"play"_s), u"1"_s);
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

TALLYFOLD_TEST(SettingsTest)
#include "tst_Settings.moc"
