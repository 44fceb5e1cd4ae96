// SPDX-License-Identifier: GPL-3.0-or-later
// Target names, progress tables, playlist names, verdicts and the book counter.
#include "TestMain.h"
#include "core/BookNaming.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;

using IntList = QVector<std::int32_t>;

// Checks the naming rules mostly as tables: a slot ending in _data fills rows that the slot of the
// same name fetches and runs once per row. The functions under test are called directly with the
// row's values and their results compared, without files or folders. Only the replanning test goes
// through an AppState, a local one, so the slots share nothing and need no order among themselves.
class BookNamingTest : public QObject
{
    Q_OBJECT
private slots:
    void targetNames_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // The index counts from 0 and the number in the name from 1: index 0 becomes 1, padded
        // with zeros to four places.
        QTest::newRow("D=4 first") << 123 << u"4"_s << u"gkf"_s << 0 << u"0001.gkf"_s;
        QTest::newRow("D=4 last") << 123 << u"4"_s << u"gkf"_s << 122 << u"0123.gkf"_s;
        QTest::newRow("D=1 ninth") << 10 << u"1"_s << u"gkf"_s << 8 << u"9.gkf"_s;
        QTest::newRow("D=1 tenth") << 10 << u"1"_s << u"gkf"_s << 9 << u"10.gkf"_s;
        // The digit count is a least width, not a limit: index 149 is number 150, which keeps its
        // three places at a width of 2.
        QTest::newRow("D=2 never cut") << 150 << u"2"_s << u"gkf"_s << 149 << u"150.gkf"_s;
        QTest::newRow("D=8") << 5 << u"8"_s << u"mp3"_s << 0 << u"00000001.mp3"_s;
        QTest::newRow("custom extension") << 2 << u"4"_s << u"ogg"_s << 1 << u"0002.ogg"_s;
    }

    void targetNames()
    {
        QFETCH(int, files);
        QFETCH(QString, digits);
        QFETCH(QString, extension);
        QFETCH(int, index);
        QFETCH(QString, name);
        const TargetTables plan = PlanTargets(files, digits, extension);
        // The size is compared first because a failed QCOMPARE leaves the slot, so at() below is
        // not reached with an index the list lacks.
        QCOMPARE(plan.TargetNames.size(), files);
        QCOMPARE(plan.TargetNames.at(index), name);
    }

    void progressTables_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<IntList>("percent");
        QTest::addColumn<IntList>("bar");
        QTest::newRow("1") << 1 << IntList{100} << IntList{500};
        // Each entry is the share done after that file, rounded: 1 of 3 is 33.3, so 33 percent,
        // and 166.7 of the bar's 500 steps, so 167.
        QTest::newRow("3") << 3 << IntList{33, 67, 100} << IntList{167, 333, 500};
        // Exact halves go up: 1 of 8 is 12.5 percent and 62.5 steps, giving 13 and 63. Rounding
        // halves to even would give 12 and 62.
        QTest::newRow("8") << 8 << IntList{13, 25, 38, 50, 63, 75, 88, 100}
                           << IntList{63, 125, 188, 250, 313, 375, 438, 500};
    }

    void progressTables()
    {
        QFETCH(int, files);
        QFETCH(IntList, percent);
        QFETCH(IntList, bar);
        const TargetTables plan = PlanTargets(files, u"4"_s, u"gkf"_s);
        QCOMPARE(plan.PercentTable, percent);
        QCOMPARE(plan.BarTable, bar);
    }

    void manyFilesAndReplanning()
    {
        AppState state;
        StoreTargetTables(state, PlanTargets(400, u"4"_s, u"gkf"_s));
        // With 400 files the first share is 0.25 percent, which rounds to 0, while the bar already
        // moves: 500 / 400 = 1.25, so 1.
        QCOMPARE(state.PercentTable.first(), 0);
        QCOMPARE(state.BarTable.first(), 1);
        QCOMPARE(state.PercentTable.last(), 100);
        QCOMPARE(state.BarTable.last(), 500);

        // A second plan replaces the first one whole. With no files all three tables end empty,
        // and none of the 400 earlier entries may remain.
        StoreTargetTables(state, PlanTargets(0, u"4"_s, u"gkf"_s));
        QVERIFY(state.TargetNames.isEmpty());
        QVERIFY(state.PercentTable.isEmpty());
        QVERIFY(state.BarTable.isEmpty());
    }

    void playlistName_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("playlist");
        // The first four characters go to upper case, then an underscore, then the rest padded
        // with zeros to three places: "1" becomes "001".
        QTest::newRow("Book1") << u"Book1"_s << u"BOOK_001.m3u"_s;
        QTest::newRow("Book12") << u"Book12"_s << u"BOOK_012.m3u"_s;
        QTest::newRow("Book123") << u"Book123"_s << u"BOOK_123.m3u"_s;
        // A rest longer than three characters is kept whole, and as the next row shows, its
        // letters keep their case.
        QTest::newRow("Book2010") << u"Book2010"_s << u"BOOK_2010.m3u"_s;
        QTest::newRow("Audiobook") << u"Audiobook"_s << u"AUDI_obook.m3u"_s;
        QTest::newRow("cyrillic") << u"Сказки"_s << u"СКАЗ_0ки.m3u"_s;
        // An emoji is one character (two UTF-16 units): never split, counted once.
        QTest::newRow("emoji in the head") << u"ABC😀1"_s << u"ABC😀_001.m3u"_s;
        // The rest is one character, so two zeros are added. Counting UTF-16 units would see two
        // and add only one.
        QTest::newRow("emoji in the tail") << u"Book😀"_s << u"BOOK_00😀.m3u"_s;
    }

    void playlistName()
    {
        QFETCH(QString, book);
        QFETCH(QString, playlist);
        QCOMPARE(PlaylistName(book), playlist);
    }

    void bookNameVerdict_data()
    {
        QTest::addColumn<QString>("book");
        // The verdict's kind travels as an int, so the enum needs no registration with Qt's type
        // system to be a column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("character");
        QTest::newRow("five characters") << u"Book1"_s << int(BookNameVerdict::Valid) << QString();
        // One character short of the limit; with the five-character row above it pins the minimum
        // at exactly five.
        QTest::newRow("four characters")
            << u"Book"_s << int(BookNameVerdict::TooShort) << QString();
        QTest::newRow("empty") << QString() << int(BookNameVerdict::TooShort) << QString();
        QTest::newRow("forbidden before length")
            << u"Bo:ok1"_s << int(BookNameVerdict::ForbiddenChar) << u":"_s;
        // This name fails both checks. The forbidden character wins over the length, and it is the
        // one handed back.
        QTest::newRow("short and forbidden")
            << u"a/b"_s << int(BookNameVerdict::ForbiddenChar) << u"/"_s;
        QTest::newRow("cyrillic") << u"Сказки"_s << int(BookNameVerdict::Valid) << QString();
        // Five UTF-16 units but four characters: the length is counted in characters, so the name
        // is too short.
        QTest::newRow("four characters, one an emoji")
            << u"Boo😀"_s << int(BookNameVerdict::TooShort) << QString();
        // With two forbidden characters in a row the first one is reported, here the carriage
        // return and not the line feed.
        QTest::newRow("line break")
            << u"Book\r\n7x"_s << int(BookNameVerdict::ForbiddenChar) << u"\r"_s;
    }

    void bookNameVerdict()
    {
        QFETCH(QString, book);
        QFETCH(int, kind);
        QFETCH(QString, character);
        const BookNameVerdict verdict = CheckBookName(book);
        QCOMPARE(int(verdict.kind), kind);
        QCOMPARE(verdict.character, character);
    }

    void digitCountVerdict_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("valid");
        // The highest number must fit: 100 files need three places, so 3 and 8 pass and 2 fails.
        QTest::newRow("100 files: 3") << 100 << u"3"_s << true;
        QTest::newRow("100 files: 8") << 100 << u"8"_s << true;
        QTest::newRow("100 files: 2") << 100 << u"2"_s << false;
        QTest::newRow("120 files: 2") << 120 << u"2"_s << false;
        // Nine places would hold 5 files easily, yet the count must lie between 1 and 8.
        QTest::newRow("9") << 5 << u"9"_s << false;
        QTest::newRow("0") << 5 << u"0"_s << false;
        QTest::newRow("1 with 9 files") << 9 << u"1"_s << true;
        QTest::newRow("1 with 10 files") << 10 << u"1"_s << false;
        // Read as a number this would be a valid 4; the text must be a single character.
        QTest::newRow("two characters") << 5 << u"04"_s << false;
        QTest::newRow("letter") << 5 << u"a"_s << false;
        QTest::newRow("empty") << 5 << QString() << false;
    }

    void digitCountVerdict()
    {
        QFETCH(int, files);
        QFETCH(QString, digits);
        QFETCH(bool, valid);
        QCOMPARE(CheckDigitCount(digits, files), valid);
    }

    void digitSteps_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("modifier");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("result"); // empty: no change
        QTest::newRow("up") << u"4"_s << true << false << 120 << u"5"_s;
        QTest::newRow("up at 8") << u"8"_s << true << false << 120 << QString();
        QTest::newRow("down") << u"4"_s << false << false << 120 << u"3"_s;
        // 120 files need three places, so stepping down stops at 3. In the next row 5 files need
        // one place, and the step from 2 to 1 is allowed.
        QTest::newRow("down at N") << u"3"_s << false << false << 120 << QString();
        QTest::newRow("down to 1") << u"2"_s << false << false << 5 << u"1"_s;
        QTest::newRow("modifier held") << u"4"_s << true << true << 120 << QString();
        QTest::newRow("not a number") << u"x"_s << true << false << 120 << QString();
        QTest::newRow("empty") << QString() << false << false << 120 << QString();
    }

    void digitSteps()
    {
        QFETCH(QString, digits);
        QFETCH(bool, up);
        QFETCH(bool, modifier);
        QFETCH(int, files);
        QFETCH(QString, result);
        const auto next = StepDigitCount(digits, up ? StepKey::Up : StepKey::Down, modifier, files);
        // No value means the key changes nothing; it is turned into an empty string to match the
        // empty cells of the table.
        QCOMPARE(next.value_or(QString()), result);
    }

    void bookCounter_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("next");
        QTest::newRow("Book1") << u"Book1"_s << 2;
        QTest::newRow("Book12") << u"Book12"_s << 13;
        // Any four letters will do before the number, not just "Book", and leading zeros do not
        // count: 0099 is 99, so the next is 100.
        QTest::newRow("Test0099") << u"Test0099"_s << 100;
        QTest::newRow("Book7") << u"Book7"_s << 8;
        // A number at the end is not enough: in this row and the next, letters still stand between
        // the first four characters and the digits.
        QTest::newRow("MyBook5 unchanged") << u"MyBook5"_s << 41;
        QTest::newRow("Story12 unchanged") << u"Story12"_s << 41;
        QTest::newRow("sign unchanged") << u"Book-3"_s << 41;
        // 32767 is the largest signed 16-bit value, so 32766 is the last book number that still
        // has a successor.
        QTest::newRow("32766 fits") << u"Book32766"_s << 32767;
        QTest::newRow("32767 overflows") << u"Book32767"_s << 41;
        // Twenty digits do not fit even into 64 bits, so the failed conversion must also leave the
        // counter alone.
        QTest::newRow("huge") << u"Book99999999999999999999"_s << 41;
    }

    void bookCounter()
    {
        QFETCH(QString, book);
        QFETCH(int, next);
        // 41 is the counter before the call. No book in the table is numbered 40, so getting 41
        // back can only mean that it was kept.
        QCOMPARE(int(NextBookCounter(book, 41)), next);
    }

    void proposedName()
    {
        QCOMPARE(ProposedBookName(1), u"Book1"_s);
        // Name and counter feed each other: Book1 gives 2, and 2 gives Book2.
        QCOMPARE(ProposedBookName(NextBookCounter(u"Book1"_s, 1)), u"Book2"_s);
    }
};

TALLYFOLD_TEST(BookNamingTest)
#include "tst_BookNaming.moc"
