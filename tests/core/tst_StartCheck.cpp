// SPDX-License-Identifier: GPL-3.0-or-later
// Start's verdicts: which one fails first, and what the user is told.
#include "TestMain.h"
#include "core/StartCheck.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Runs CheckStart on one table row at a time and passes its verdict to StartVerdictMessage,
// comparing both the kind and the exact text shown to the user. A row gives the book name, the
// digit count as text, the extension and whether the playlist lies inside the book folder. Rows
// with two faults at once fix which check speaks first, so a new order of checks in CheckStart
// shows up here.
class StartCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void verdicts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Latin letters, a byte and a UTF-16 unit each: the same limit on
        // Linux and Windows. The playlist name adds "_" and ".m3u".
        const QString longName(256, u'a');
        // Five characters are the fewest a name may have: "Book1" passes here and "Book", with
        // four, is refused below.
        QTest::newRow("passes") << u"Book1"_s << u"4"_s << u"gkf"_s << false
                                << int(StartVerdict::Passed) << QString();
        QTest::newRow("forbidden character")
            << u"Bo:ok1"_s << u"4"_s << u"gkf"_s << false << int(StartVerdict::ForbiddenChar)
            << u"Недопустимое имя книги!\r\nСимвол \":\" не может присутствовать в имени папки!"_s;
        QTest::newRow("too short")
            << u"Book"_s << u"4"_s << u"gkf"_s << false << int(StartVerdict::NameTooShort)
            << u"Имя книги должно содержать не менее 5 символов."_s;
        QTest::newRow("a folder name of 256")
            << longName << u"4"_s << u"gkf"_s << true << int(StartVerdict::NameTooLong)
            << u"Слишком длинное имя книги!\r\nНе больше 255 байт в имени папки и плей листа."_s;
        // 251 letters plus the five characters of "_" and ".m3u" make 256, one over the limit,
        // although the folder name alone would fit. The next row has 250 + 5 = 255 and passes.
        QTest::newRow("a playlist name of 256")
            << longName.left(251) << u"4"_s << u"gkf"_s << false << int(StartVerdict::NameTooLong)
            << u"Слишком длинное имя книги!\r\nНе больше 255 байт в имени папки и плей листа."_s;
        QTest::newRow("a playlist name of 255") << longName.left(250) << u"4"_s << u"gkf"_s << true
                                                << int(StartVerdict::Passed) << QString();
        QTest::newRow("ends with a dot") << u"Book1."_s << u"4"_s << u"gkf"_s << false
                                         << int(StartVerdict::NameEndsWithDotOrSpace)
                                         << u"Имя книги не может кончаться точкой или пробелом!"_s;
        QTest::newRow("ends with a space")
            << u"Book2 "_s << u"4"_s << u"gkf"_s << true
            << int(StartVerdict::NameEndsWithDotOrSpace)
            << u"Имя книги не может кончаться точкой или пробелом!"_s;
        // CP1251 holds the Cyrillic letters but not é. This row and the next differ only in where
        // the playlist lies, and the name is refused only with the playlist beside the folder.
        QTest::newRow("name outside CP1251, playlist beside")
            << u"Pokémon Книга"_s << u"4"_s << u"gkf"_s << false
            << int(StartVerdict::OutsidePlaylistCodePage)
            << u"Символ \"é\" нельзя записать в плей лист."_s;
        QTest::newRow("name outside CP1251, playlist inside")
            << u"Pokémon Книга"_s << u"4"_s << u"gkf"_s << true << int(StartVerdict::Passed)
            << QString();
        // Unlike the name, the extension must fit CP1251 even when the playlist lies inside.
        QTest::newRow("extension outside CP1251")
            << u"Book1"_s << u"4"_s << u"ā"_s << true << int(StartVerdict::ExtensionOutsideCodePage)
            << u"Символ \"ā\" нельзя записать в плей лист."_s;
        // Windows and FAT would drop the dot or space at the end; after a dot
        // inside, the player reads only the last part.
        const QString dotOrSpace = u"Расширение не может содержать точку или кончаться пробелом!"_s;
        // The first element spells out std::pair so that the type of the list can be deduced; the
        // braced elements after it take that type.
        for (const auto& [row, extension] : {std::pair{"extension ending with a dot", u"gk."_s},
                                             {"extension ending with a space", u"ab "_s},
                                             {"extension of a dot", u"."_s},
                                             {"extension of a space", u" "_s},
                                             {"extension holding a dot", u"a.b"_s}})
            QTest::newRow(row) << u"Book1"_s << u"4"_s << extension << false
                               << int(StartVerdict::ExtensionDotOrSpace) << dotOrSpace;
        QTest::newRow("extension beginning with a space")
            << u"Book1"_s << u"4"_s << u" ab"_s << false << int(StartVerdict::Passed) << QString();
        QTest::newRow("the name before the extension")
            << u"Book1."_s << u"4"_s << u"gk."_s << false
            << int(StartVerdict::NameEndsWithDotOrSpace)
            << u"Имя книги не может кончаться точкой или пробелом!"_s;
        // Two faults in one extension: the dot is reported, not the letter outside CP1251.
        QTest::newRow("the extension's dot before its code page")
            << u"Book1"_s << u"4"_s << u"ā."_s << false << int(StartVerdict::ExtensionDotOrSpace)
            << dotOrSpace;
        QTest::newRow("Cyrillic extension")
            << u"Book1"_s << u"4"_s << u"кнг"_s << false << int(StartVerdict::Passed) << QString();
        QTest::newRow("the name before the digit count")
            << u"Book1."_s << u"9"_s << u"gkf"_s << false
            << int(StartVerdict::NameEndsWithDotOrSpace)
            << u"Имя книги не может кончаться точкой или пробелом!"_s;
        // Numbering up to 10000 takes five digits, so 4 is too few. With 12 files the same "4"
        // passes in the first row.
        QTest::newRow("digit count for 10000 files")
            << u"Book1"_s << u"4"_s << u"gkf"_s << false << int(StartVerdict::BadDigitCount)
            << u"Недопустимое число знаков: \"4\". Для 10000 файлов допустимо от 5 до 8."_s;
    }

    void verdicts()
    {
        QFETCH(QString, name);
        QFETCH(QString, digits);
        QFETCH(QString, extension);
        QFETCH(bool, inside);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The file count has no column and hangs on this one tag. If the row were renamed only in
        // the table, it would run with 12 files, pass the check and fail the test. QByteArray
        // makes this a comparison of text, not of pointers.
        const int files =
            QTest::currentDataTag() == QByteArray("digit count for 10000 files") ? 10000 : 12;
        const StartVerdict verdict = CheckStart(name, digits, extension, files, inside);
        QCOMPARE(int(verdict.kind), kind);
        // Neither name nor extension is passed on, so a character quoted in the message has to
        // come out of the verdict.
        QCOMPARE(StartVerdictMessage(verdict, digits, files), message);
    }
};

TALLYFOLD_TEST(StartCheckTest)
#include "tst_StartCheck.moc"
