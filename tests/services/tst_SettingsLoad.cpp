// SPDX-License-Identifier: GPL-3.0-or-later
// Settings::Load: each key's value, and what the CLI says of a file it cannot use.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// A literal's bytes, NULs included.
template <qsizetype N> QByteArray Bytes(const char (&text)[N])
{
    // N counts the closing NUL that the compiler adds, so one is taken off: "a\0b" has N = 4 and
    // gives 3 bytes. Passing the pointer without a length would stop at the first NUL.
    return QByteArray(text, N - 1);
}

} // namespace

// Settings::Load returns two things, the values and a problem text, and a problem doesn't
// necessarily empty the values. eachKey looks at the values alone, while problems checks both
// together. Each test or row works in its own temporary folder.
class SettingsLoadTest : public QObject
{
    Q_OBJECT
private slots:
    void eachKey_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("prior");
        const QByteArray folders = "[General]\r\nrezult=/res/\r\nbook=/src/\r\n";
        QTest::newRow("options off") << folders + "play=0\r\norig=0\r\nprior=0\r\n"
                                     << u"/res/"_s << u"/src/"_s << false << false << false;
        // This row and the two after it switch on one option each, so two keys mapped to each
        // other's fields would be caught. The names differ between file and code: orig sets
        // DeleteSource and prior sets HighPriority.
        QTest::newRow("only play") << folders + "play=1\r\norig=0\r\nprior=0\r\n"
                                   << u"/res/"_s << u"/src/"_s << true << false << false;
        QTest::newRow("only orig") << folders + "play=0\r\norig=1\r\nprior=0\r\n"
                                   << u"/res/"_s << u"/src/"_s << false << true << false;
        QTest::newRow("only prior") << folders + "play=0\r\norig=0\r\nprior=1\r\n"
                                    << u"/res/"_s << u"/src/"_s << false << false << true;
        // Neither another number nor a word counts as on; 2, yes and -1 all read as false.
        QTest::newRow("on only for exactly 1")
            << folders + "play=2\r\norig=yes\r\nprior=-1\r\n"
            << u"/res/"_s << u"/src/"_s << false << false << false;
        QTest::newRow("keys found whatever their case and order")
            << QByteArray("[general]\nPRIOR = 1\nBook=/src/\nRezult=/res/\n") << u"/res/"_s
            << u"/src/"_s << false << false << true;
        // The folder fields then hold the text "0", not an empty string.
        QTest::newRow("missing keys read 0")
            << QByteArray("[General]\r\n") << u"0"_s << u"0"_s << false << false << false;
    }

    void eachKey()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, result);
        QFETCH(QString, source);
        QFETCH(bool, play);
        QFETCH(bool, del);
        QFETCH(bool, prior);
        const QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        WriteBytes(ini, contents);
        // The problem is left out on purpose here: a file without rezult has one, yet its fields
        // must still be filled.
        const Settings settings = Settings::Load(ini).values;
        QCOMPARE(settings.ResultFolder, result);
        QCOMPARE(settings.SourceFolder, source);
        QCOMPARE(settings.PlayInside, play);
        QCOMPARE(settings.DeleteSource, del);
        QCOMPARE(settings.HighPriority, prior);
    }

    // A deep folder's path is longer than the earlier program ever wrote;
    // what the setters write, Load reads whole.
    void aLongFolderPathReadsBackWhole()
    {
        const QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        // The setters take no path, so they have to be pointed at this file before the first save.
        SetSettingsFile(ini);
        // The result folder must be absolute, or Load would report a problem; the root supplies
        // that on either platform.
        const QString root = QDir::toNativeSeparators(QDir::rootPath());
        const QString deep = (u"Книги"_s + QDir::separator()).repeated(50);
        QCOMPARE(deep.size(), 300);
        QVERIFY(SaveResultFolder(root + deep).ok());
        // The extra folder makes the two paths differ, so a mix-up of the two keys would show.
        QVERIFY(SaveSourceFolder(root + u"Аудио"_s + QDir::separator() + deep).ok());
        const SettingsLoad load = Settings::Load(ini);
        QCOMPARE(load.problem, QString());
        QCOMPARE(load.values.ResultFolder, root + deep);
        QCOMPARE(load.values.SourceFolder, root + u"Аудио"_s + QDir::separator() + deep);
    }

    // The window takes what the file gives whatever the problem; the CLI
    // refuses with the problem's words. An empty contents stands for no file.
    void problems_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("folder"); // a folder where the file would be
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("play"); // still read
        // "/" here, "C:\" on Windows.
        const QByteArray root = QDir::toNativeSeparators(QDir::rootPath()).toUtf8();
        QTest::newRow("usable") << "[General]\r\nrezult=" + root + "\r\nplay=1\r\n"
                                << false << QString() << true;
        // A comment pads the usable file to the size the row needs.
        const auto sized = [&](qsizetype size) {
            // The text ends in a semicolon, so the padding is one long comment. The 2 leaves room
            // for the closing CR LF: with "/" as root the text is 30 bytes, and 1048544 x's bring
            // it to exactly 1048576. The size asked for must be at least the text plus 2, or the
            // count would go negative.
            const QByteArray text = "[General]\r\nrezult=" + root + "\r\nplay=1\r\n;";
            return text + QByteArray(size - text.size() - 2, 'x') + "\r\n";
        };
        // The limit is inclusive: 1048576 bytes are read, one more is refused. In the refused file
        // play=1 is present, yet play comes back false.
        QTest::newRow("exactly 1 MiB") << sized(qsizetype(1) << 20) << false << QString() << true;
        QTest::newRow("over 1 MiB, not read")
            << sized((qsizetype(1) << 20) + 1) << false << u"больше 1 МиБ."_s << false;
        QTest::newRow("no file") << QByteArray() << false << u"не найден."_s << false;
        QTest::newRow("a folder") << QByteArray() << true << u"— это папка."_s << false;
        // In this byte order each ASCII letter is followed by a zero byte. The final \0 is the
        // second half of the bracket; Bytes removes only the NUL after it.
        QTest::newRow("UTF-16") << Bytes("\xFF\xFE[\0G\0e\0n\0]\0") << false
                                << u"записан в UTF-16, а нужен UTF-8."_s << false;
        // With no mark at the start, the zero bytes are all there is to tell UTF-16 by: five
        // characters in ten bytes.
        QTest::newRow("UTF-16 without a mark")
            << Bytes("[\0G\0e\0n\0]\0") << false << u"записан в UTF-16, а нужен UTF-8."_s << false;
        // A single stray NUL is reported differently from UTF-16, and the other keys are still
        // read, so play is true.
        QTest::newRow("a NUL byte") << Bytes("[General]\r\nrezult=/a\0b/\r\nplay=1\r\n") << false
                                    << u"содержит нулевой байт: это не текст."_s << true;
        QTest::newRow("no result folder")
            << QByteArray("[General]\r\nbook=/tmp/\r\nplay=1\r\n") << false
            << u"не содержит ключа rezult в разделе [General]."_s << true;
        // The message quotes the value as found, so the user can see which text was refused.
        QTest::newRow("a result folder that is no absolute path")
            << QByteArray("[General]\r\nrezult=books\r\nplay=1\r\n") << false
            << u"содержит в ключе rezult не абсолютный путь: \"books\"."_s << true;
    }

    void problems()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, folder);
        QFETCH(QString, problem);
        QFETCH(bool, play);
        const QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        // A folder takes the ini file's own name. With neither a folder nor contents nothing is
        // created, which is the missing file case.
        if (folder)
            QVERIFY(QDir().mkpath(ini));
        else if (!contents.isEmpty())
            WriteBytes(ini, contents);
        const SettingsLoad load = Settings::Load(ini);
        // Rows hold only the end of the message because the path changes with each temporary
        // folder. An empty column expects no message at all, not just the opening words.
        QCOMPARE(load.problem,
                 problem.isEmpty() ? QString() : u"Файл настроек "_s + ini + u' ' + problem);
        // ok() has to agree with the text: true exactly when there is no problem.
        QCOMPARE(load.ok(), problem.isEmpty());
        QCOMPARE(load.values.PlayInside, play);
    }
};

TALLYFOLD_TEST(SettingsLoadTest)
#include "tst_SettingsLoad.moc"
