// SPDX-License-Identifier: GPL-3.0-or-later
// A plan found in a book folder is followed only when a run of ours could
// have written every line of it.
#include "TestMain.h"
#include "core/PlanCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;

namespace {

// Exercises the checks that decide whether a plan file, or a playlist standing for a finished
// book, may be acted on. The first tests build a PlanFile in memory through Plan() and pass it to
// CheckPlanFile() with kSource as the folder expected. The later ones write real files into a
// temporary folder and look at them through FindPlanFile() or FindFinishedBook(). A method ending
// in _data() fills the rows for the test of the same name, which Qt Test calls once a row, so
// column names and QFETCH variables must stay equal in name and type.
const QString kSource = u"/home/u/Сказки/"_s;

// Lines "target\tsource", stamped alike.
PlanFile Plan(const QStringList& lines, const QString& sourceDir = kSource)
{
    PlanFile plan{sourceDir, {}};
    // The first tab splits a line: "0001.gkf\t1.mp3" gives the target 0001.gkf and the source
    // 1.mp3. The second section() call takes all that follows, so a further tab would stay in the
    // source name.
    for (const QString& line : lines)
        plan.files.append({line.section(u'\t', 0, 0), line.section(u'\t', 1), {1000, 1}});
    return plan;
}

} // namespace

class PlanCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void aPlanOfOursGivesItsShape_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("extension");
        // The digit count is the width of the number in the target, leading zeros included: 0001
        // has four digits although its value is 1.
        QTest::newRow("four digits")
            << QStringList{u"0001.gkf\t1.mp3"_s, u"0002.gkf\t2.mp3"_s} << 4 << u"gkf"_s;
        QTest::newRow("one digit, Cyrillic extension")
            << QStringList{u"1.кнг\tГлава.mp3"_s} << 1 << u"кнг"_s;
        // One folder before the file name is allowed in a source, which is how a book in disc
        // folders is planned. The same file name may come twice as long as the folders differ.
        QTest::newRow("discs") << QStringList{u"01.mp3\tCD1/01.mp3"_s, u"02.mp3\tCD2/01.mp3"_s} << 2
                               << u"mp3"_s;
        // Two dots are refused only where they make up a whole path part. Here they belong to a
        // longer name, so a plain search for ".." would wrongly turn this row away.
        QTest::newRow("dots inside a source name")
            << QStringList{u"001.gkf\t..a..mp3"_s} << 3 << u"gkf"_s;
        // The first number need not be 1. A run that adds to a book starts after its last file, so
        // 101 followed by 102 is as good a sequence as 1 followed by 2.
        QTest::newRow("added after a book of 100")
            << QStringList{u"101.gkf\ta.mp3"_s, u"102.gkf\tb.mp3"_s} << 3 << u"gkf"_s;
    }

    void aPlanOfOursGivesItsShape()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, digits);
        QFETCH(QString, extension);
        const std::optional<PlanShape> shape = CheckPlanFile(Plan(lines), kSource);
        // Checked before the pointer access below, since an empty optional has no shape to read.
        QVERIFY(shape);
        QCOMPARE(shape->digits, digits);
        QCOMPARE(shape->extension, extension);
    }

    void aPlanNoRunWroteIsNothing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("sourceDir");
        // The rows that pass this folder have nothing wrong with their source folder, so their
        // lines alone must cause the refusal. The first row is the reverse: a good line under
        // another folder.
        const QString ours = kSource;
        QTest::newRow("another source folder") << QStringList{u"0001.gkf\t1.mp3"_s} << u"/x/"_s;
        // Without a line there is no target from which digits and an extension could be taken.
        QTest::newRow("no line") << QStringList() << ours;
        QTest::newRow("a target outside the book")
            << QStringList{u"../../victim/notes.txt\t1.mp3"_s} << ours;
        // This target is a sibling of the book folder with the form of a playlist name: following
        // it would put a chapter over a playlist.
        QTest::newRow("a target beside the book")
            << QStringList{u"../BOOK_007.m3u\t1.mp3"_s} << ours;
        QTest::newRow("a name that is no number") << QStringList{u"evil.sh\t1.mp3"_s} << ours;
        QTest::newRow("the plan itself") << QStringList{u".tallyfold-plan\t1.mp3"_s} << ours;
        QTest::newRow("numbers out of order")
            << QStringList{u"0002.gkf\t1.mp3"_s, u"0001.gkf\t2.mp3"_s} << ours;
        QTest::newRow("numbered from 0") << QStringList{u"0000.gkf\t1.mp3"_s} << ours;
        // Starting at 4 would be accepted on its own; the step from 4 to 6 is what breaks the
        // sequence.
        QTest::newRow("a gap after the first")
            << QStringList{u"0004.gkf\t1.mp3"_s, u"0006.gkf\t2.mp3"_s} << ours;
        QTest::newRow("a number twice")
            << QStringList{u"0001.gkf\t1.mp3"_s, u"0001.gkf\t2.mp3"_s} << ours;
        // The values 1 and 2 do follow each other, but one is written with four digits and the
        // other with five, and a run uses one width throughout.
        QTest::newRow("two digit counts")
            << QStringList{u"0001.gkf\t1.mp3"_s, u"00002.gkf\t2.mp3"_s} << ours;
        QTest::newRow("two extensions")
            << QStringList{u"0001.gkf\t1.mp3"_s, u"0002.mp3\t2.mp3"_s} << ours;
        QTest::newRow("two dots") << QStringList{u"0001.g.kf\t1.mp3"_s} << ours;
        QTest::newRow("no extension") << QStringList{u"0001.\t1.mp3"_s} << ours;
        // Nine digits, one past the longest number accepted, although the value is still 1.
        QTest::newRow("more than eight digits") << QStringList{u"000000001.gkf\t1.mp3"_s} << ours;
        // The slash would turn the target into a file k inside a folder 0001.g.
        QTest::newRow("a separator in the extension") << QStringList{u"0001.g/k\t1.mp3"_s} << ours;
        QTest::newRow("a source outside the folder")
            << QStringList{u"0001.gkf\t../victim/v.mp3"_s} << ours;
        QTest::newRow("a file of the parent folder")
            << QStringList{u"0001.gkf\t../v.mp3"_s} << ours;
        QTest::newRow("an absolute source") << QStringList{u"0001.gkf\t/etc/passwd"_s} << ours;
        // A source is a file name or one folder and a file name, so CD1/01.mp3 passes and
        // a/b/c.mp3 does not.
        QTest::newRow("three parts") << QStringList{u"0001.gkf\ta/b/c.mp3"_s} << ours;
        QTest::newRow("an empty part") << QStringList{u"0001.gkf\tCD1//1.mp3"_s} << ours;
        // "./1.mp3" is a second spelling of 1.mp3; with it allowed, two lines could name one file
        // without looking alike.
        QTest::newRow("a dot part") << QStringList{u"0001.gkf\t./1.mp3"_s} << ours;
        // The _s literal knows its length, so the NUL stays inside the string. A system call would
        // end the path there and see the name "1" instead.
        QTest::newRow("a NUL") << QStringList{u"0001.gkf\t1\u0000.mp3"_s} << ours;
        QTest::newRow("a source twice")
            << QStringList{u"0001.gkf\t1.mp3"_s, u"0002.gkf\t1.mp3"_s} << ours;
    }

    void aPlanNoRunWroteIsNothing()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, sourceDir);
        QVERIFY(!CheckPlanFile(Plan(lines, sourceDir), kSource));
    }

    // A run looks again under its lock: what a look before it found stands
    // only while the plan file holds the same bytes.
    void anEarlierLookStandsWhileTheBytesAreTheSame_data()
    {
        // "since" tells what happens to the plan file between the two looks; an empty value leaves
        // it alone. "digits" tells where the answer came from: 99 is planted in the earlier look
        // and stands in no file.
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("sourceDir");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("digits");
        QTest::newRow("unchanged") << QString() << kSource << int(FoundPlan::Ours) << 99;
        QTest::newRow("rewritten") << u"rewritten"_s << kSource << int(FoundPlan::Ours) << 3;
        QTest::newRow("damaged") << u"damaged"_s << kSource << int(FoundPlan::Damaged) << 0;
        // The bytes are the same here, yet the earlier look must not be reused, because it was
        // made for another source folder.
        QTest::newRow("another source folder")
            << QString() << u"/home/u/Другая/"_s << int(FoundPlan::Damaged) << 0;
    }

    void anEarlierLookStandsWhileTheBytesAreTheSame()
    {
        QFETCH(QString, since);
        QFETCH(QString, sourceDir);
        QFETCH(int, kind);
        QFETCH(int, digits);
        QTemporaryDir dir;
        const QString book = dir.path() + u'/';
        QVERIFY(WritePlanFile(book, Plan({u"0001.gkf\t1.mp3"_s})).ok());
        FoundPlan earlier = FindPlanFile(book, kSource);
        QCOMPARE(earlier.kind, FoundPlan::Ours);
        earlier.shape.digits = 99; // what shows that the earlier look was taken
        if (since == u"rewritten"_s)
            QVERIFY(WritePlanFile(book, Plan({u"001.gkf\t1.mp3"_s})).ok());
        if (since == u"damaged"_s) {
            // The appended line has no tabs and so lacks the fields of a file line. The block ends
            // before the second look, which closes the file and flushes the line to disk.
            QFile file(PlanFilePath(book));
            QVERIFY(file.open(QIODevice::Append));
            file.write("0002.gkf\n");
        }
        const FoundPlan found = FindPlanFile(book, sourceDir, earlier);
        QCOMPARE(int(found.kind), kind);
        QCOMPARE(found.shape.digits, digits);
    }

    // A plan that adds is followed only in a folder holding the book's
    // files before its first number.
    void aPlanThatAddsNeedsTheBookBeforeIt_data()
    {
        // "earlier" is the expected count of book files before the plan's first number, and 0
        // where the plan is refused.
        QTest::addColumn<QStringList>("book");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("earlier");
        const QStringList three{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s};
        QTest::newRow("the whole book") << three << int(FoundPlan::Ours) << 3;
        QTest::newRow("a file of it missing")
            << QStringList{u"0001.gkf"_s, u"0003.gkf"_s} << int(FoundPlan::Damaged) << 0;
        QTest::newRow("another extension")
            << QStringList{u"0001.mp3"_s, u"0002.mp3"_s, u"0003.mp3"_s} << int(FoundPlan::Damaged)
            << 0;
        // A trailing slash asks the test to make a folder. Its name is taken, but a folder is no
        // chapter.
        QTest::newRow("a folder at a book file's name")
            << QStringList{u"0001.gkf"_s, u"0002.gkf/"_s, u"0003.gkf"_s} << int(FoundPlan::Damaged)
            << 0;
    }

    void aPlanThatAddsNeedsTheBookBeforeIt()
    {
        QFETCH(QStringList, book);
        QFETCH(int, kind);
        QFETCH(int, earlier);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        for (const QString& name : book) {
            if (name.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(folder + name));
                continue;
            }
            // An empty file is enough: what counts is a regular file at the expected name.
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The plan starts at 0004, so 4 - 1 = 3 files must already stand there: 0001, 0002 and
        // 0003 with the plan's own extension.
        QVERIFY(WritePlanFile(folder, Plan({u"0004.gkf\t1.mp3"_s, u"0005.gkf\t2.mp3"_s})).ok());
        const FoundPlan found = FindPlanFile(folder, kSource);
        QCOMPARE(int(found.kind), kind);
        QCOMPARE(found.earlierFiles, earlier);
    }

    // What a playlist on the card says is a stranger's word: a book is
    // finished only when its own entries name its own files.
    void aPlaylistIsABookOnlyWhenItNamesTheBooksFiles_data()
    {
        // "missing" is the file name reported back. It stays empty where the entries themselves do
        // not describe the book, since then no chapter can be said to be gone.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("book");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("missing");
        const QStringList two{u"Book7\\0001.gkf"_s, u"Book7\\0002.gkf"_s};
        const QStringList both{u"0001.gkf"_s, u"0002.gkf"_s};
        QTest::newRow("the book") << two << both << 2 << QString();
        QTest::newRow("a chapter deleted")
            << two << QStringList{u"0001.gkf"_s} << 0 << u"0002.gkf"_s;
        // A trailing > asks for a symbolic link. It leads to a regular file, and still does not
        // count as the chapter.
        QTest::newRow("a link at a chapter's name")
            << two << QStringList{u"0001.gkf"_s, u"0002.gkf>"_s} << 0 << u"0002.gkf"_s;
        QTest::newRow("a folder at a chapter's name")
            << two << QStringList{u"0001.gkf"_s, u"0002.gkf/"_s} << 0 << u"0002.gkf"_s;
        QTest::newRow("an entry out of the book")
            << QStringList{u"Book7\\0001.gkf"_s, u"Book7\\..\\..\\0002.gkf"_s} << both << 0
            << QString();
        QTest::newRow("an entry with a separator in its extension")
            << QStringList{u"Book7\\0001.gkf"_s, u"Book7\\0002.gkf\\..\\x"_s} << both << 0
            << QString();
        QTest::newRow("an entry of another book")
            << QStringList{u"Book7\\0001.gkf"_s, u"Book8\\0002.gkf"_s} << both << 0 << QString();
        // Twenty digits are more than 64 bits hold, so the number must be refused rather than wrap
        // round to a small one.
        QTest::newRow("an absurd number")
            << QStringList{u"Book7\\0001.gkf"_s, u"Book7\\99999999999999999999.gkf"_s} << both << 0
            << QString();
        QTest::newRow("numbers out of order")
            << QStringList{u"Book7\\0002.gkf"_s, u"Book7\\0001.gkf"_s} << both << 0 << QString();
        // The extra file has the next number and differs in letter case only. It makes the book
        // unfinished without anything being missing.
        QTest::newRow("a chapter past the playlist's last")
            << two << QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.GKF"_s} << 0 << QString();
        // Each entry takes 18 bytes with its line end, so the playlist has about 3.6 MB. Only
        // 000001 exists, and the first absent name, 000002, is the one reported.
        QStringList huge;
        for (int k = 1; k <= 200000; ++k)
            huge.append(u"Book7\\%1.gkf"_s.arg(k, 6, 10, QChar(u'0')));
        QTest::newRow("a huge playlist")
            << huge << QStringList{u"000001.gkf"_s} << 0 << u"000002.gkf"_s;
    }

    void aPlaylistIsABookOnlyWhenItNamesTheBooksFiles()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, book);
        QFETCH(int, files);
        QFETCH(QString, missing);
        QTemporaryDir dir;
        const QString folder = dir.path() + u"/Book7/"_s;
        QVERIFY(QDir().mkpath(folder));
        // Taken by value because the link mark is cut off the name below.
        for (QString name : book) {
            if (name.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(folder + name));
            } else if (name.endsWith(u'>')) {
#if defined(Q_OS_WIN)
                // QFile::link makes a shortcut there: an ordinary file.
                QSKIP("a link is made as a shortcut file on Windows");
#endif
                name.chop(1);
                QVERIFY(QFile::link(folder + u"0001.gkf"_s, folder + name));
            } else {
                QFile file(folder + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        const QString playlist = dir.path() + u"/BOOK_007.m3u"_s;
        QFile file(playlist);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((u"#EXTM3U\r\n"_s + entries.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
        // Closed by hand so that the entries are on disk before the look reads them; the object
        // itself lives to the end of the test.
        file.close();

        AppState state;
        QString said;
        const std::optional<FinishedBook> found =
            FindFinishedBook(state, u"Book7"_s, playlist, folder, &said);
        // No finished book and a count of 0 are the same to the table.
        QCOMPARE(found ? found->files : 0, files);
        QCOMPARE(said, missing);
        // The look must only look: as many entries remain as the row created, links and folders
        // among them.
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(left.size(), book.size());
    }

    void aNegativeSizeIsNoPlan()
    {
        PlanFile plan = Plan({u"0001.gkf\t1.mp3"_s});
        // The same line with its usual stamp is accepted, so the size alone decides.
        plan.files[0].stamp.size = -1;
        QVERIFY(!CheckPlanFile(plan, kSource));
    }
};

TALLYFOLD_TEST(PlanCheckTest)
#include "tst_PlanCheck.moc"
