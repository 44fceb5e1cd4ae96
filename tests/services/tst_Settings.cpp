// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: IniRead, the setters, WriteFirstRunDefaults and the file format.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Runs the settings setters and compares the resulting file byte for byte, so line endings, key
// order, spacing and unrelated lines are all part of what is promised. The setters take no path:
// init hands them one through SetSettingsFile before each test, while IniRead is given the path
// directly. A typical test puts down a file, calls a setter, then checks the raw bytes, the value
// read back, or both.
const QString kGeneral = u"General"_s;

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole class, so a file left behind by one test is still there for the
    // next; init removes only the ini file.
    QTemporaryDir dir_;
    QString ini_;

private slots:
    // Qt Test calls this before each test and before each data row, so every one starts without a
    // settings file. Removing a file that isn't there merely returns false.
    void init()
    {
        ini_ = dir_.filePath(u"Tallyfold.ini"_s);
        QFile::remove(ini_);
        SetSettingsFile(ini_);
    }

    void firstRunDefaultsInOrder()
    {
        // The one folder given here fills both book and rezult; the four options start at 0.
        QVERIFY(WriteFirstRunDefaults(u"/home/u/Книги/"_s).ok());
#if defined(Q_OS_WIN)
        const QByteArray books = "\xCA\xED\xE8\xE3\xE8"; // CP1251, as Windows writes profiles
#else
        const QByteArray books = "\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8";
#endif
        QCOMPARE(ReadBytes(ini_), QByteArray("[General]\r\n"
                                             "book=/home/u/" +
                                             books +
                                             "/\r\n"
                                             "rezult=/home/u/" +
                                             books +
                                             "/\r\n"
                                             "fold=0\r\n"
                                             "orig=0\r\n"
                                             "play=0\r\n"
                                             "prior=0\r\n"));
        QCOMPARE(IniRead(ini_, kGeneral, u"rezult"_s), u"/home/u/Книги/"_s);
    }

    void rewriteKeepsPlaceAndOtherLines()
    {
        // Saving play matches "PLAY = 0" whatever its case and replaces only what follows the
        // equals sign, giving "PLAY =1". The missing orig goes after the section's last key, ahead
        // of the blank line. The play=7 in [Other] and that section's bare LF endings must
        // survive.
        WriteBytes(ini_, "; kept comment\r\n[general]\r\nbook=/a/\r\nPLAY = 0\r\nprior=0\r\n\r\n"
                         "[Other]\nplay=7\n");
        QVERIFY(SavePlayInside(true).ok());
        // Saving the same value again must change nothing, in particular not add a second play
        // line.
        QVERIFY(SavePlayInside(true).ok());
        QVERIFY(SaveDeleteSource(true).ok());
        QCOMPARE(ReadBytes(ini_),
                 QByteArray("; kept comment\r\n[general]\r\nbook=/a/\r\nPLAY =1\r\n"
                            "prior=0\r\norig=1\r\n\r\n[Other]\nplay=7\n"));
        QCOMPARE(IniRead(ini_, kGeneral, u"play"_s), u"1"_s);
        QCOMPARE(IniRead(ini_, u"other"_s, u"PLAY"_s), u"7"_s);
    }

    void missingSectionAndUnterminatedLastLine()
    {
        // The last line has no line end, so one must be added first, or the new header would be
        // glued to x=1. The added lines end in CR LF although the file used LF.
        WriteBytes(ini_, "[Other]\nx=1");
        QVERIFY(SaveSourceFolder(u"/b/"_s).ok());
        QCOMPARE(ReadBytes(ini_), QByteArray("[Other]\nx=1\r\n[General]\r\nbook=/b/\r\n"));
    }

    void readDefaults_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("value");
        QTest::newRow("no file") << QByteArray() << u"0"_s;
        QTest::newRow("no key") << QByteArray("[General]\r\nbook=/a/\r\n") << u"0"_s;
        // "0" stands in for a missing key, not for an empty one: a key that is present with
        // nothing after the equals sign reads as an empty string.
        QTest::newRow("empty value") << QByteArray("[General]\r\nplay=\r\n") << QString();
        QTest::newRow("key in another section") << QByteArray("[X]\r\nplay=1\r\n") << u"0"_s;
        QTest::newRow("lf only") << QByteArray("[General]\nplay=1\n") << u"1"_s;
        // A matching pair of quotes is removed and protects the spaces inside; a single quote is
        // part of the value, as the next row shows.
        QTest::newRow("in double quotes")
            << QByteArray("[General]\r\nplay=\" 1 \"\r\n") << u" 1 "_s;
        QTest::newRow("one quote stays") << QByteArray("[General]\r\nplay=\"1\r\n") << u"\"1"_s;
        QTest::newRow("a comment after the section")
            << QByteArray("[General] ; settings\r\nplay=1\r\n") << u"1"_s;
        QTest::newRow("long value whole")
            << QByteArray("[General]\r\nplay=" + QByteArray(300, 'v')) << QString(300, u'v');
    }

    void readDefaults()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, value);
        // An empty column means no file is created; init has already removed the previous row's.
        if (!contents.isEmpty())
            WriteBytes(ini_, contents);
        QCOMPARE(IniRead(ini_, kGeneral, u"play"_s), value);
    }

    void commentAfterSectionKeepsOneSection()
    {
        // If the writer did not recognise a header followed by a comment, it would append a second
        // [General] instead of adding play to this one.
        WriteBytes(ini_, "[General] ; settings\r\nbook=/a/\r\n");
        QVERIFY(SavePlayInside(true).ok());
        QCOMPARE(ReadBytes(ini_), QByteArray("[General] ; settings\r\nbook=/a/\r\nplay=1\r\n"));
    }

    void valueWithLineBreakIsNotWritten_data()
    {
        QTest::addColumn<QString>("value");
        // Written as it is, this value for book would spill onto a second line and set rezult too.
        QTest::newRow("CR LF") << u"/a/\r\nrezult=/evil/"_s;
        QTest::newRow("LF") << u"/a/\nx"_s;
        // Read back, a lone CR ends the line for some readers.
        QTest::newRow("a lone CR") << u"/a/\rrezult=/evil/"_s;
    }

    void valueWithLineBreakIsNotWritten()
    {
        QFETCH(QString, value);
        // Gives the refused save existing contents that it must leave untouched.
        QVERIFY(WriteFirstRunDefaults(u"/a/"_s).ok());
        const QByteArray before = ReadBytes(ini_);
        QCOMPARE(SaveSourceFolder(value).error, EINVAL);
        QCOMPARE(ReadBytes(ini_), before);
    }

    void writeReplacesTheFileAtOnce()
    {
        QVERIFY(WriteFirstRunDefaults(u"/home/u/"_s).ok());
        // A second name for the file as it was: a write in place would change it too.
        const QString before = dir_.filePath(u"before.ini"_s);
        // Creating a hard link fails if the name is already taken.
        QFile::remove(before);
        std::error_code linked;
        std::filesystem::create_hard_link(ini_.toStdU16String(), before.toStdU16String(), linked);
        QVERIFY2(!linked, linked.message().c_str());
        // Must be read before the save: it is the reference for what the second name should still
        // hold afterwards.
        const QByteArray old = ReadBytes(before);
        QVERIFY(SavePlayInside(true).ok());
        QCOMPARE(ReadBytes(before), old);
        QVERIFY(ReadBytes(ini_).contains("play=1\r\n"));
        // The exact listing also proves that no temporary file stays behind.
        QCOMPARE(Entries(dir_.path()), (QStringList{u"Tallyfold.ini"_s, u"before.ini"_s}));
        QFile::remove(before);
    }

    void byteOrderMarkIsReadAndKept()
    {
        // The mark sits directly before the header; were it taken as part of that line, [General]
        // would not be found and the save would add another section.
        WriteBytes(ini_, "\xEF\xBB\xBF[General]\r\nrezult=/res/\r\n");
        QCOMPARE(IniRead(ini_, kGeneral, u"rezult"_s), u"/res/"_s);
        QVERIFY(SavePlayInside(true).ok());
        QCOMPARE(ReadBytes(ini_),
                 QByteArray("\xEF\xBB\xBF[General]\r\nrezult=/res/\r\nplay=1\r\n"));
    }
};

TALLYFOLD_TEST(SettingsTest)
#include "tst_Settings.moc"
