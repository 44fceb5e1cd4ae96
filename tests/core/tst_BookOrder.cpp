// SPDX-License-Identifier: GPL-3.0-or-later
// The book's order before Start: its text, planned by the run's own rules.
#include "TestMain.h"
#include "core/BookOrder.h"
#include "core/TagOrder.h"
#include "services/listing/SubScanDir.h"
#include "services/names/FileNames.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;

namespace {

// Compares the order shown for a book, line by line, with the text expected for given sources,
// tags and options. The helpers here build an AppState in memory, and the tests hand it to
// BookOrder or BookOrderText, or call the tag functions directly. In such a state SourceTags runs
// parallel to SourceFiles, and SourceFiles ends with an empty entry that FileCount leaves out.
// Options.TagOrder has to be set before a BookOrder is built from the state. A title's place in
// this list plus one is its chapter number.
const QStringList kTitles{u"Глава первая"_s,    u"Глава вторая"_s, u"Глава третья"_s,
                          u"Глава четвёртая"_s, u"Глава пятая"_s,  u"Глава шестая"_s};

// A two-CD book as a user reported it: chapter k (1 to 6) tagged disc 1/2
// tracks 1-3, then disc 2/2 tracks 1-3.
TrackTags ReportTags(int chapter)
{
    TrackTags tags;
    tags.Disc = chapter <= 3 ? 1 : 2;
    tags.DiscTotal = 2;
    // Tracks start again on each disc: chapter 4 is on disc 2 and gives (4 - 1) % 3 + 1 = 1.
    tags.Track = (chapter - 1) % 3 + 1;
    tags.Title = kTitles.at(chapter - 1);
    tags.HasId3v2 = true;
    return tags;
}

// The report's six files named by their titles, listed as Open lists them,
// each with its tags.
AppState NamedByTitle()
{
    AppState state;
    QStringList names;
    for (const QString& title : kTitles)
        names.append(title + u".mp3"_s);
    // Sorting has to come before the tags are added, since tags and files are matched by position
    // only.
    SortNaturally(names);
    // Cutting the four characters of ".mp3" gives back the title, whose index plus one is the
    // chapter. A name not made from kTitles would give chapter 0 and read outside the list.
    for (const QString& name : names)
        state.SourceTags.append(ReportTags(int(kTitles.indexOf(name.chopped(4))) + 1));
    // The empty entry is added after sorting so that it stays last; the count below is taken from
    // names and is 6, not 7.
    state.SourceFiles = names + QStringList{QString()};
    state.FileCount = std::int32_t(names.size());
    return state;
}

// A disc or track of 0 and an empty title stand for a part the file does not have. The disc total
// is left unset; a test that needs it sets it afterwards.
TrackTags Tagged(int disc, int track, const QString& title = {})
{
    TrackTags tags;
    tags.Disc = disc;
    tags.Track = track;
    tags.Title = title;
    tags.HasId3v2 = true;
    return tags;
}

} // namespace

// Each slot builds its own state, so nothing carries over from one test or row to the next.
class BookOrderTest : public QObject
{
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("inside");
        QTest::addColumn<QString>("text");
        // The text is one line per file, an empty line and the playlist's line without a line
        // break at the end. The column before it is PlayInside: 0 puts the playlist in the result
        // folder, 1 in the book's.
        QTest::newRow("four digits, beside")
            << QStringList{u"Глава 1.mp3"_s, u"Глава 2.mp3"_s} << u"Book7"_s << u"4"_s << u"gkf"_s
            << 0
            << u"0001.gkf  ←  Глава 1.mp3\n0002.gkf  ←  Глава 2.mp3\n\n"
               u"Плей лист: BOOK_007.m3u в папке результатов"_s;
        QTest::newRow("one digit, mp3, inside")
            << QStringList{u"a.mp3"_s} << u"Сказки"_s << u"1"_s << u"mp3"_s << 1
            << u"1.mp3  ←  a.mp3\n\nПлей лист: СКАЗ_0ки.m3u в папке книги"_s;
        // The extension goes into the name unchanged, even with a space in it.
        QTest::newRow("an extension as it stands")
            << QStringList{u"a.mp3"_s} << u"Book12"_s << u"8"_s << u"x y"_s << 0
            << u"00000001.x y  ←  a.mp3\n\nПлей лист: BOOK_012.m3u в папке результатов"_s;
        // These bytes are not valid UTF-8, so the name has to come from FileNameFromBytes as it
        // would from a disk, and the text must still show readable letters.
        QTest::newRow("a name from a Windows archive, shown as CP1251")
            << QStringList{FileNameFromBytes("\xc3\xeb\xe0\xe2\xe0.mp3")} << u"Book1"_s << u"4"_s
            << u"gkf"_s << 0
            << u"0001.gkf  ←  Глава.mp3\n\nПлей лист: BOOK_001.m3u в папке результатов"_s;
    }

    void text()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, book);
        QFETCH(QString, digits);
        QFETCH(QString, extension);
        QFETCH(int, inside);
        QFETCH(QString, text);
        AppState state;
        state.SourceFiles = sources + QStringList{QString()};
        state.FileCount = std::int32_t(sources.size());
        state.Options.PlayInside = std::int16_t(inside);
        // Names left by an earlier plan must not leak into the text, and showing the order must
        // not replace them: the planning here works on tables of its own.
        state.TargetNames = QStringList{u"from an earlier run"_s};
        QCOMPARE(BookOrderText(state, book, digits, extension), text);
        QCOMPARE(state.TargetNames, QStringList{u"from an earlier run"_s}); // nothing changed
    }

    // Files numbered right carry their tags beside them; the orders agree.
    void tagsStandBesideEachLine()
    {
        AppState state;
        for (int k = 1; k <= 6; ++k) {
            // For k = 3 the folder is (3 + 2) / 3 = 1 and for k = 4 it is 2, so the names follow
            // the same discs and tracks as the tags.
            state.SourceFiles.append(u"CD%1/0%2.mp3"_s.arg((k + 2) / 3).arg((k - 1) % 3 + 1));
            state.SourceTags.append(ReportTags(k));
        }
        state.SourceFiles.append(QString());
        state.FileCount = 6;
        const BookOrder order(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        // Six files, the empty line and the playlist's line make eight rows: row 6 is the empty
        // one and row 7 the playlist.
        QCOMPARE(order.RowCount(), 8);
        QCOMPARE(order.Row(0), u"0001.gkf  ←  CD1/01.mp3   [1/2 · 01 · Глава первая]"_s);
        QCOMPARE(order.Row(3), u"0004.gkf  ←  CD2/01.mp3   [2/2 · 01 · Глава четвёртая]"_s);
        QCOMPARE(order.Row(6), QString());
        QCOMPARE(order.Row(7), u"Плей лист: BOOK_007.m3u в папке результатов"_s);
        QVERIFY(order.ByTags().available());
        // The tags do give an order, but it is the one the names give already, so there is nothing
        // to note.
        QCOMPARE(order.Notes(), QStringList());
    }

    // Absent parts are left out; a title is one line of a bounded length.
    void tagSummary_data()
    {
        QTest::addColumn<int>("disc");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        // The track is padded to two places, so 7 shows as 07, while 101 further down keeps its
        // three.
        QTest::newRow("all") << 1 << 2 << 7 << u"Глава"_s << u"1/2 · 07 · Глава"_s;
        QTest::newRow("disc without a total") << 3 << 0 << 12 << QString() << u"3 · 12"_s;
        QTest::newRow("track only") << 0 << 0 << 101 << QString() << u"101"_s;
        QTest::newRow("title only") << 0 << 0 << 0 << u"Пролог"_s << u"Пролог"_s;
        QTest::newRow("nothing") << 0 << 0 << 0 << QString() << QString();
        // Each control character becomes one space, so the pair \r\n leaves two, and the blanks at
        // the end are trimmed.
        QTest::newRow("a title's line breaks")
            << 0 << 0 << 1 << u"Глава\r\nвторая\t "_s << u"01 · Глава  вторая"_s;
        // A title is cut at 200 characters, with no mark to show the cut.
        QTest::newRow("a long title") << 0 << 0 << 0 << QString(500, u'я') << QString(200, u'я');
    }

    void tagSummary()
    {
        QFETCH(int, disc);
        QFETCH(int, total);
        QFETCH(int, track);
        QFETCH(QString, title);
        QFETCH(QString, summary);
        TrackTags tags = Tagged(disc, track, title);
        tags.DiscTotal = total;
        QCOMPARE(TagSummary(tags), summary);
    }

    // Named by title, the files carry their order only in the track tags:
    // F2 says where the orders part, and the tag order puts them right.
    void filesNamedByTitleTakeTheirTagsOrder()
    {
        AppState state = NamedByTitle();
        const BookOrder byName(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        QCOMPARE(byName.Row(0), u"0001.gkf  ←  Глава вторая.mp3   [1/2 · 02 · Глава вторая]"_s);
        // By name the chapters stand as 2, 1, 5, 3, 4, 6, so five places differ from the tags. The
        // note lists the first three and ends with an ellipsis.
        QCOMPARE(byName.Notes(),
                 QStringList{u"Порядок по тегам отличается: 0001.gkf (диск 1, дорожка 2), "_s
                             u"0002.gkf (диск 1, дорожка 1), 0003.gkf (диск 2, дорожка 2) …"_s});
        state.Options.TagOrder = 1;
        const BookOrder byTags(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        // The text after the arrow and before ".mp3" is the title, so this compares the order
        // alone and ignores the tags in brackets.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(byTags.Row(k - 1).section(u"  ←  "_s, 1).section(u".mp3"_s, 0, 0),
                     kTitles.at(k - 1));
        QCOMPARE(byTags.Notes(), QStringList());
        const QString text = byTags.Text();
        QVERIFY(text.startsWith(u"0001.gkf  ←  Глава первая.mp3   [1/2 · 01 · Глава первая]\n"_s));
        QVERIFY(text.endsWith(
            u"[2/2 · 03 · Глава шестая]\n\nПлей лист: BOOK_007.m3u в папке результатов"_s));
    }

    // A file without a track, or two in one place, leave the tags no order:
    // the book stays in its names' order and the reason is said.
    void tagOrderUnavailable_data()
    {
        QTest::addColumn<QVector<TrackTags>>("tags");
        QTest::addColumn<QString>("reason");
        // The reason can always be asked for through ByTags(), but it becomes a note only when the
        // files carry some tag: without tags there is no other order to miss.
        QTest::addColumn<bool>("noted");
        QTest::newRow("a track missing")
            << QVector<TrackTags>{Tagged(1, 1), Tagged(1, 0, u"Глава"_s), Tagged(1, 3)}
            << u"Порядок по тегам недоступен: у файла b.mp3 нет номера дорожки."_s << true;
        // The first and third files clash with another one between them, so comparing neighbours
        // in the list would not find it.
        QTest::newRow("the same disc and track")
            << QVector<TrackTags>{Tagged(1, 2), Tagged(2, 2), Tagged(1, 2)}
            << u"Порядок по тегам недоступен: у файлов a.mp3 и c.mp3 одни и те же диск и "_s
               u"дорожка (диск 1, дорожка 2)."_s
            << true;
        QTest::newRow("the same track, no discs")
            << QVector<TrackTags>{Tagged(0, 5), Tagged(0, 1), Tagged(0, 5)}
            << u"Порядок по тегам недоступен: у файлов a.mp3 и c.mp3 одни и те же диск и "_s
               u"дорожка (дорожка 5)."_s
            << true;
        // When no file has a track, the reason speaks of all of them and does not single out the
        // first.
        QTest::newRow("titles only")
            << QVector<TrackTags>{Tagged(0, 0, u"Один"_s), Tagged(0, 0, u"Два"_s),
                                  Tagged(0, 0, u"Три"_s)}
            << u"Порядок по тегам недоступен: у файлов нет номеров дорожек."_s << true;
        QTest::newRow("no tags at all")
            << QVector<TrackTags>{{}, {}, {}}
            << u"Порядок по тегам недоступен: у файлов нет номеров дорожек."_s << false;
        // Three files and an empty tag list: the tags must count as absent, not be read by the
        // files' indexes.
        QTest::newRow("tags never read")
            << QVector<TrackTags>{}
            << u"Порядок по тегам недоступен: у файлов нет номеров дорожек."_s << false;
    }

    void tagOrderUnavailable()
    {
        QFETCH(QVector<TrackTags>, tags);
        QFETCH(QString, reason);
        QFETCH(bool, noted);
        AppState state;
        state.SourceFiles = QStringList{u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s, QString()};
        state.FileCount = 3;
        state.SourceTags = tags;
        state.Options.TagOrder = 1; // asked for, not to be had
        const BookOrder order(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        QCOMPARE(order.ByTags().unavailable, reason);
        QCOMPARE(order.Notes(), noted ? QStringList{reason} : QStringList());
        // Although the option asks for tags, the run's sequence falls back to the order of the
        // names.
        QCOMPARE(BookSequence(state), (QVector<int>{0, 1, 2}));
        QVERIFY(order.Row(0).startsWith(u"0001.gkf  ←  a.mp3"_s));
    }

    // Discs sort before tracks; a source without a disc tag comes first.
    void tagsSortByDiscThenTrack()
    {
        const QStringList sources{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        // As disc and track the keys are a (2, 1), b (1, 10), c (0, 3) and d (1, 2). Sorted they
        // give c, d, b, a, with track 10 after track 2 because they compare as numbers.
        const TagOrder order =
            OrderByTags(sources, {Tagged(2, 1), Tagged(1, 10), Tagged(0, 3), Tagged(1, 2)}, 4);
        QVERIFY(order.available());
        QCOMPARE(order.sequence, (QVector<int>{2, 3, 1, 0}));
        // Names the order does not know are passed over, and gaps are allowed: c stands before b
        // in c, d, b, a, so the list follows it. In the next line a before b does not.
        QVERIFY(FollowsOrder({u"c"_s, u"gone"_s, u"b"_s}, InSequence(sources, order.sequence)));
        QVERIFY(!FollowsOrder({u"a"_s, u"b"_s}, InSequence(sources, order.sequence)));
    }
};

TALLYFOLD_TEST(BookOrderTest)
#include "tst_BookOrder.moc"
