// SPDX-License-Identifier: GPL-3.0-or-later
// The processing run: its steps, its messages and what it leaves on disk.
#include "FileFixtures.h"
#include "PlanFixtures.h"
#include "RecordingHost.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "core/PlanFile.h"
#include "core/Playlist.h"
#include "core/RunTexts.h"
#include "core/SubProcess.h"
#include "services/listing/SubScanDir.h"
#include "services/platform/BookLock.h"
#include "services/platform/PosixCalls.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Runs RunBook() on real folders and checks what the host was told, the summary returned and what
// is left on disk. A builder such as MakeBook() lays out the sources and lists them into state_,
// Run() starts the run, and recorder_ plays the user: its answer fields reply to the questions,
// and its calls and messages are read afterwards. The listing is a snapshot, so a test that adds
// or removes sources calls Relist() before the next run, unless a stale listing is its point.
// Injected system errors come through posix::SetFaultHook(), whose hook returns an errno, or 0 to
// let the call through.
class RunBookTest : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so that init() can put a new folder in place of the old one; a QTemporaryDir
    // cannot be assigned.
    std::unique_ptr<QTemporaryDir> dir_;
    AppState state_;
    RecordingHost recorder_;

    QString Source() const { return dir_->path() + u"/src/"_s; }
    // Both paths end in a slash, so names are appended directly. Inside this class the name hides
    // the Result template, which therefore has to be written tallyfold::Result.
    QString Result() const { return dir_->path() + u"/res/"_s; }

    // A source folder of files 1.mp3 … n.mp3 (file k has k KiB) and an empty
    // result folder, listed as Open lists them.
    void MakeBook(int files, const QString& resultDir = {})
    {
        QDir().mkpath(Source());
        QDir().mkpath(Result());
        // Size and content both depend on k, so a chapter that lands under the wrong number shows
        // when its bytes are compared.
        for (int k = 1; k <= files; ++k)
            WriteBytes(Source() + QString::number(k) + u".mp3"_s, Pattern(k, k * 1024));
        Relist(resultDir);
    }

    void Relist(const QString& resultDir = {})
    {
        state_.SourceDir = Source();
        // An empty argument means the usual result folder; tests on a small mount pass their own.
        state_.ResultDir = resultDir.isEmpty() ? Result() : resultDir;
        QVERIFY(ListFiles(state_.SourceDir, state_.SourceFiles, u"*.mp3"_s).ok());
        // The list has one element more than there are files: two files give three elements and a
        // count of 2. With no files the count is still 1, which
        // folderWithoutMp3FilesStopsBeforeAnything relies on.
        state_.FileCount = std::int32_t(state_.SourceFiles.size() - 1);
    }

    RunSummary Run(const QString& book = u"Book7"_s)
    {
        // Four digits and gkf are fixed here; tests that ask for other parameters call RunBook()
        // themselves.
        return RunBook(state_, recorder_.host(), book, u"4"_s, u"gkf"_s);
    }

    // A move of 1.mp3 … 5.mp3 cut short: 0001 and 0002 arrived and their
    // sources went, 0003 arrived while its source still waited for the sync,
    // 0004 and 0005 never started.
    void InterruptedMove()
    {
        MakeBook(5);
        // The plan is made and written while all five sources stand. The copies and removals come
        // after it, in the order a real move would leave them.
        const PlanFile plan = NumberedPlan(Source(), 5);
        const QString book = Result() + u"Book7/"_s;
        QDir().mkpath(book);
        QVERIFY(WritePlanFile(book, plan).ok());
        for (int k = 1; k <= 3; ++k)
            QVERIFY(QFile::copy(Source() + u"%1.mp3"_s.arg(k), book + u"000%1.gkf"_s.arg(k)));
        QFile::remove(Source() + u"1.mp3"_s);
        QFile::remove(Source() + u"2.mp3"_s);
        // The listing now holds 3.mp3, 4.mp3 and 5.mp3 while the plan still has five lines, so the
        // run must take its numbers from the plan and not from the listing.
        Relist();
        state_.Options.DeleteSource = 1;
    }

    // The listed sources tagged with these tracks, the tags' order chosen.
    void ChooseTagOrder(const QList<int>& tracks)
    {
        // Tags are matched to files by position: the first track belongs to the first listed
        // source. The list is appended to, so this is called once, after the listing, on a fresh
        // state.
        for (const int track : tracks) {
            TrackTags tags;
            tags.Track = track;
            state_.SourceTags.append(tags);
        }
        state_.Options.TagOrder = 1;
    }

    // A book in disc folders CD1 … CDn of Source(), files 01.mp3 … each
    // numbered from 01 again; disc d's file t holds Pattern(100 * d + t).
    void MakeDiscBook(int discs, int tracks)
    {
        for (int d = 1; d <= discs; ++d) {
            QDir().mkpath(Source() + u"CD%1"_s.arg(d));
            // The zero is part of the pattern, so names stay two digits wide for up to nine
            // tracks. The factor 100 keeps the contents of different discs apart: disc 2, track 1
            // holds Pattern(201), disc 1, track 2 holds Pattern(102).
            for (int t = 1; t <= tracks; ++t)
                WriteBytes(Source() + u"CD%1/0%2.mp3"_s.arg(d).arg(t), Pattern(100 * d + t, 500));
        }
        QDir().mkpath(Result());
        state_.SourceDir = Source();
        state_.ResultDir = Result();
        QVERIFY(ListBookFiles(state_.SourceDir, state_.SourceFiles, u"*.mp3"_s).value.discs ==
                discs);
        state_.FileCount = std::int32_t(state_.SourceFiles.size() - 1);
    }

    // Writes book's playlist over an earlier one in a process of its own,
    // stopped by signal at the rename that would publish it: SIGKILL leaves
    // what a killed run leaves, SIGSTOP a write still in progress. The
    // temporary file it left.
    QString PlaylistWriteCutShort(const QString& book, int signal, pid_t* writer = nullptr)
    {
        // Taken before the fork: the temporary file is found as the one name that was not there
        // earlier.
        const QStringList before = Entries(Result());
        const pid_t child = ::fork();
        // The child ends with _exit(), so if the signal never comes it still runs none of the
        // parent's cleanup, such as removing the temporary folder or going on with the tests.
        if (child == 0) {
            // By the time of the rename the temporary file is written, and the playlist still has
            // its old content. That needs an earlier playlist at the name, which callers provide.
            posix::SetFaultHook([signal](posix::Call call) {
                if (call == posix::Call::Rename)
                    ::raise(signal);
                return 0;
            });
            texts::FailedPath refused;
            const tallyfold::Result<RunFolders> folders =
                RunFolders::Hold(state_.ResultDir, book, state_.SourceDir, {}, refused);
            if (folders.ok())
                (void)WritePlaylist(state_, book, {u"0001.gkf"_s}, folders.value);
            ::_exit(0);
        }
        int status = 0;
        // WUNTRACED makes waitpid() return for a stopped child too; without it the parent would
        // wait for ever on SIGSTOP.
        if (child < 0 || ::waitpid(child, &status, WUNTRACED) != child)
            return {};
        // A writer that was only stopped is still alive, and the caller has to kill and reap it.
        if (writer != nullptr)
            *writer = child;
        // Exactly one new name is expected. None or several give an empty string, which the caller
        // tests for.
        QStringList made = Entries(Result());
        for (const QString& name : before)
            made.removeOne(name);
        return made.size() == 1 ? made.first() : QString();
    }

private slots:
    // Qt Test calls this before each row, so no row sees folders, options or recorded calls of
    // another.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        state_ = AppState();
        recorder_ = RecordingHost();
    }

    void cleanup()
    {
        // The hook goes first, so that neither the removal of the tree nor the next row meets an
        // injected error. Hooks also capture locals of the test that has just ended.
        posix::SetFaultHook({});
        RemoveTree(dir_->path());
    }

    void copyTakesItsStepsInOrder()
    {
        MakeBook(3);
        const RunSummary summary = Run();
        QCOMPARE(summary.outcome, RunSummary::AllArrived);
        // The second figure of "done" runs to 500: one file of three is 33% and 166.7, rounded to
        // 167; two are 67% and 333. The playlist comes after the last file, the message after the
        // playlist, and "ended" closes the run.
        QCOMPARE(
            recorder_.calls,
            (QStringList{u"started 3 copy"_s, u"file 1 0001.gkf"_s, u"done 1: 33% 167"_s,
                         u"file 2 0002.gkf"_s, u"done 2: 67% 333"_s, u"file 3 0003.gkf"_s,
                         u"done 3: 100% 500"_s, u"playlist"_s, u"information"_s, u"ended 3/3"_s}));
        QCOMPARE(recorder_.messages.first().text, u"Сохранено успешно 3gkf-файлов!"_s);
        // The host is given a chance to handle events at least twice a file on average, which
        // keeps a window responsive during a run.
        QVERIFY(recorder_.pumps >= 6);

        const QString book = Result() + u"Book7/"_s;
        QCOMPARE(Entries(book), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s}));
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(ReadBytes(book + u"000%1.gkf"_s.arg(k)), Pattern(k, k * 1024));
        QCOMPARE(
            ReadBytes(Result() + u"BOOK_007.m3u"_s),
            QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\nBook7\\0003.gkf\r\n"));
        QCOMPARE(Entries(Source()).size(), 3); // a copy leaves the sources
    }

    void moveRemovesTheEmptiedSourceFolder()
    {
        MakeBook(3);
        // With the playlist inside the book folder nothing else lands in the result folder, and
        // the four names below are the whole book.
        state_.Options.DeleteSource = 1;
        state_.Options.PlayInside = 1;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QVERIFY(recorder_.calls.contains(u"started 3 move"_s));
        QVERIFY(!QFileInfo::exists(Source()));
        QCOMPARE(Entries(Result() + u"Book7/"_s),
                 (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s, u"BOOK_007.m3u"_s}));
    }

    void moveKeepsAFolderThatHoldsMore()
    {
        MakeBook(2);
        // The listing takes *.mp3 only, so the picture is unknown to the run and must keep its
        // folder from being removed.
        WriteBytes(Source() + u"cover.jpg"_s, "jpg");
        state_.Options.DeleteSource = 1;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(Entries(Source()), QStringList{u"cover.jpg"_s});
    }

    // A move never replaces a file: into a book folder that holds some it
    // is refused before anything, rather than failing file by file.
    void aMoveIntoAFolderHoldingFilesIsRefused()
    {
        MakeBook(3);
        QDir().mkpath(Result() + u"Book7"_s);
        // Two of the three target names are taken and 0002 is free. The run is refused as a whole
        // all the same, and the message gives the count 2.
        WriteBytes(Result() + u"Book7/0001.gkf"_s, "earlier");
        WriteBytes(Result() + u"Book7/0003.gkf"_s, "earlier");
        state_.Options.DeleteSource = 1;
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s}); // no question, no file
        QCOMPARE(recorder_.messages.first().text,
                 u"Папка книги \"Book7\" уже содержит файлы (2). Перемещение не заменяет файлы: "
                 u"выберите другое имя книги."_s);
        QCOMPARE(Entries(Source()), (QStringList{u"1.mp3"_s, u"2.mp3"_s, u"3.mp3"_s}));
        QCOMPARE(Entries(Result() + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0003.gkf"_s}));
        QCOMPARE(ReadBytes(Result() + u"Book7/0001.gkf"_s), QByteArray("earlier"));
    }

    // Two books never share a playlist name in one result folder.
    void aPlaylistOfAnotherBookStopsTheRun_data()
    {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("stops");
        // Book7 and Book07 both give BOOK_007.m3u, as the number is padded to three digits. Whose
        // playlist it is shows in the folder its entry names.
        QTest::newRow("Book07's") << u"#EXTM3U\r\nBook07\\0001.gkf\r\n"_s << false << true;
        QTest::newRow("this book's own") << u"#EXTM3U\r\nBook7\\0001.gkf\r\n"_s << false << false;
        // A playlist without entries belongs to no book, so it may be replaced.
        QTest::newRow("naming no book") << u"#EXTM3U\r\n"_s << false << false;
        QTest::newRow("inside the book, where none is shared")
            << u"#EXTM3U\r\nBook07\\0001.gkf\r\n"_s << true << false;
    }

    void aPlaylistOfAnotherBookStopsTheRun()
    {
        QFETCH(QString, playlist);
        QFETCH(bool, inside);
        QFETCH(bool, stops);
        MakeBook(2);
        state_.Options.PlayInside = inside ? 1 : 0;
        WriteBytes(Result() + u"BOOK_007.m3u"_s, playlist.toLatin1());
        const RunSummary summary = Run();
        // A taken name has an outcome of its own, apart from Stopped, so a caller can tell that
        // another book name would help.
        QCOMPARE(summary.outcome, stops ? RunSummary::NameTaken : RunSummary::AllArrived);
        if (stops) {
            QCOMPARE(recorder_.calls, QStringList{u"error"_s});
            QCOMPARE(recorder_.messages.first().text,
                     u"Плей лист BOOK_007.m3u уже принадлежит книге \"Book07\". Выберите другое "
                     u"имя книги."_s);
            // Refused before the book folder is made: the other book's playlist is still the only
            // entry, with its bytes unchanged.
            QCOMPARE(Entries(Result()), QStringList{u"BOOK_007.m3u"_s});
            QCOMPARE(ReadBytes(Result() + u"BOOK_007.m3u"_s), playlist.toLatin1());
        }
    }

    // Book7 made of 1.mp3 … 3.mp3, then a source folder of new chapters
    // a.mp3 … (chapter i holds Pattern(10 + i)), listed.
    void FinishedBookAndNewChapters(int chapters, const QString& digits = u"4"_s)
    {
        MakeBook(3);
        // A complete run makes the book, so the playlist and the chapters agree as they do after
        // real use. PlayInside must be set before this helper is called, DeleteSource after it.
        QCOMPARE(RunBook(state_, recorder_.host(), u"Book7"_s, digits, u"gkf"_s).outcome,
                 RunSummary::AllArrived);
        for (int k = 1; k <= 3; ++k)
            QFile::remove(Source() + u"%1.mp3"_s.arg(k));
        // Chapter 1 becomes a.mp3 with Pattern(11), chapter 2 b.mp3 with Pattern(12). The old
        // chapters hold Pattern(1) to Pattern(3), so old and new cannot be mistaken for each
        // other.
        for (int i = 1; i <= chapters; ++i)
            WriteBytes(Source() + QChar(u'a' + i - 1) + u".mp3"_s, Pattern(10 + i, 700));
        Relist();
        // Forgets the first run, so that calls.first() is the first call of the run under test.
        // Answers set before this helper are lost with it.
        recorder_ = RecordingHost();
    }

    // "Дда" numbers the new files on after the book, in its own digit count
    // and extension, and the playlist lists the whole book; "Нет" asks
    // whether to replace it, as for any earlier book.
    void newFilesGoAfterAFinishedBook_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("asked"); // the digit count and extension Start was given
        QTest::addColumn<QString>("said");
        QTest::newRow("copy") << false << false << u"4 gkf"_s << QString();
        QTest::newRow("move") << true << false << u"4 gkf"_s << QString();
        QTest::newRow("playlist inside") << false << true << u"4 gkf"_s << QString();
        // The book keeps its four digits and gkf although Start was given three and mp3, and the
        // user is told which parameters are used.
        QTest::newRow("other digits and extension asked")
            << false << false << u"3 mp3"_s << u"Добавление с параметрами книги: 4 цифры, gkf."_s;
    }

    void newFilesGoAfterAFinishedBook()
    {
        QFETCH(bool, move);
        QFETCH(bool, inside);
        QFETCH(QString, asked);
        QFETCH(QString, said);
        state_.Options.PlayInside = inside ? 1 : 0;
        FinishedBookAndNewChapters(2);
        // Set only now: the run inside the helper is a copy, and the move under test concerns the
        // new chapters alone.
        state_.Options.DeleteSource = move ? 1 : 0;
        const QString book = Result() + u"Book7/"_s;
        const QString playlist = (inside ? book : Result()) + u"BOOK_007.m3u"_s;
        recorder_.appendAnswer = true;
        const RunSummary summary = RunBook(state_, recorder_.host(), u"Book7"_s,
                                           asked.section(u' ', 0, 0), asked.section(u' ', 1));
        QCOMPARE(summary.outcome, RunSummary::AllArrived);
        // The count is of the new files. The three already in the book are neither written again
        // nor reported.
        QCOMPARE(summary.arrived, 2);
        QCOMPARE(recorder_.calls.first(), u"append to Book7 (3)?"_s);
        QVERIFY(!recorder_.calls.join(u' ').contains(u"replace"_s));
        QCOMPARE(recorder_.messages.last().text, u"Сохранено успешно 2gkf-файлов!"_s);
        if (!said.isEmpty())
            QCOMPARE(recorder_.messages.first().text, said);
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(ReadBytes(book + u"000%1.gkf"_s.arg(k)), Pattern(k, k * 1024));
        // Numbering goes on after the last file: a.mp3 gets 3 + 1 = 4 and b.mp3 gets 5.
        QCOMPARE(ReadBytes(book + u"0004.gkf"_s), Pattern(11, 700));
        QCOMPARE(ReadBytes(book + u"0005.gkf"_s), Pattern(12, 700));
        // Builds the expected playlist for both places: entries beside the book carry the folder
        // name, entries inside it do not. Old and new chapters are listed alike, 1 to 5.
        const QByteArray prefix = inside ? QByteArray() : QByteArray("Book7\\");
        QByteArray listed("#EXTM3U");
        for (int k = 1; k <= 5; ++k)
            listed += "\r\n" + prefix + "000" + QByteArray::number(k) + ".gkf";
        QCOMPARE(ReadBytes(playlist), listed + "\r\n");
        // The plan goes once the work is complete; one left behind would make the next run offer
        // to resume.
        QVERIFY(!QFileInfo::exists(PlanFilePath(book)));
        QCOMPARE(QFileInfo::exists(Source()), !move); // emptied by the move, and gone
    }

    void declinedAddingAsksWhetherToReplace()
    {
        FinishedBookAndNewChapters(2);
        // A fresh recorder says no to adding and yes to replacing, so both questions come, in this
        // order.
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(recorder_.calls.mid(0, 2),
                 (QStringList{u"append to Book7 (3)?"_s, u"replace Book7 (3)?"_s}));
        // Two new chapters replace a book of three. 0003.gkf was not overwritten and has to be
        // removed, or an old chapter would follow the new ones.
        QCOMPARE(Entries(Result() + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
        QCOMPARE(ReadBytes(Result() + u"Book7/0001.gkf"_s), Pattern(11, 700));
    }

    // A book folder whose playlist does not describe it is no finished book:
    // nothing is said of adding, and the earlier book is handled as today.
    void aPlaylistThatDoesNotDescribeTheFolderOffersNoAdding_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QString>("stray"); // another file written into the book folder
        QTest::addColumn<QString>("gone");  // a file of the book removed
        const QByteArray whole("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\n"
                               "Book7\\0003.gkf\r\n");
        QTest::newRow("a listed file missing") << whole << QString() << u"0002.gkf"_s;
        // 0002.gkf is in the folder but not in the list, so the numbers jump from 1 to 3. No file
        // is gone, and nothing is said of one.
        QTest::newRow("a gap") << QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0003.gkf")
                               << QString() << QString();
        // The stray file makes both entries exist on disk, so the mixed extensions alone decide.
        QTest::newRow("two extensions")
            << QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.mp3") << u"0002.mp3"_s
            << QString();
        QTest::newRow("two digit counts")
            << QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\02.gkf") << u"02.gkf"_s
            << QString();
        // The entry climbs out of the book folder with "..", so it cannot name a chapter.
        QTest::newRow("a name outside the book")
            << QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\..\\x.gkf") << QString()
            << QString();
        QTest::newRow("no header") << QByteArray("Book7\\0001.gkf\r\n") << QString() << QString();
        QTest::newRow("lists nothing") << QByteArray("#EXTM3U\r\n") << QString() << QString();
        // Adding would start with 0004.gkf. On a card that ignores letter case the stray file
        // already has that name.
        QTest::newRow("a taken number after the last") << whole << u"0004.GKF"_s << QString();
    }

    void aPlaylistThatDoesNotDescribeTheFolderOffersNoAdding()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(QString, stray);
        QFETCH(QString, gone);
        FinishedBookAndNewChapters(1);
        const QString book = Result() + u"Book7/"_s;
        WriteBytes(Result() + u"BOOK_007.m3u"_s, playlist);
        if (!stray.isEmpty())
            WriteBytes(book + stray, "stranger");
        if (!gone.isEmpty())
            QVERIFY(QFile::remove(book + gone));
        // Had adding been offered, this yes would have let the run go on. The no to replacing ends
        // it with Declined, so that outcome shows that only the second question was asked.
        recorder_.appendAnswer = true;
        recorder_.replaceAnswer = false;
        QCOMPARE(Run().outcome, RunSummary::Declined);
        // A chapter deleted is said before the question, by its name.
        if (!gone.isEmpty()) {
            // The notice is taken out of the list, so that the checks below hold for both kinds of
            // row: one call, the replace question.
            QCOMPARE(recorder_.calls.size(), 2);
            QCOMPARE(recorder_.calls.takeFirst(), u"information"_s);
            QCOMPARE(recorder_.messages.first().text, texts::BookIncomplete(u"Book7"_s, gone));
        }
        QCOMPARE(recorder_.calls.size(), 1);
        QVERIFY2(recorder_.calls.first().startsWith(u"replace Book7"_s),
                 qPrintable(recorder_.calls.first()));
    }

    void aBookWhoseNumbersWouldOutgrowItsDigitsIsNotAddedTo()
    {
        // A book of three with one digit: seven more would reach 10, which needs two digits.
        FinishedBookAndNewChapters(7, u"1"_s);
        const QStringList before = Entries(Result() + u"Book7"_s);
        const QByteArray playlist = ReadBytes(Result() + u"BOOK_007.m3u"_s);
        recorder_.appendAnswer = true;
        // Run() asks for four digits, but the book's own width counts when adding, so the run is
        // refused after the user agreed and before any file is written.
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, (QStringList{u"append to Book7 (3)?"_s, u"error"_s}));
        QCOMPARE(recorder_.messages.first().text,
                 u"Книга \"Book7\" не вмещает ещё 7 файлов при 1 цифрах."_s);
        QCOMPARE(Entries(Result() + u"Book7"_s), before);
        QCOMPARE(ReadBytes(Result() + u"BOOK_007.m3u"_s), playlist);
        // Six still fit: 4 … 9.
        QFile::remove(Source() + u"g.mp3"_s);
        // The listing still names g.mp3, the seventh chapter, until it is made again.
        Relist();
        recorder_ = RecordingHost();
        recorder_.appendAnswer = true;
        QCOMPARE(RunBook(state_, recorder_.host(), u"Book7"_s, u"1"_s, u"gkf"_s).outcome,
                 RunSummary::AllArrived);
        QVERIFY(QFileInfo::exists(Result() + u"Book7/9.gkf"_s));
    }

    // An adding run of two new chapters to a book of three, cut short
    // before its playlist (one new file arrived) or after it.
    void InterruptedAdding(bool playlistWritten)
    {
        FinishedBookAndNewChapters(2);
        const QString book = Result() + u"Book7/"_s;
        // The plan of an adding run lists the new files only. Its first number, 4, is what marks
        // it as adding.
        PlanFile plan{Source(), {}};
        for (int i = 1; i <= 2; ++i) {
            const QString source = QChar(u'a' + i - 1) + u".mp3"_s;
            // The stamp is the source's real one, so the next run finds the source unchanged. For
            // i = 1 the line plans a.mp3 as 0004.gkf.
            plan.files.append(
                {u"000%1.gkf"_s.arg(3 + i), source, StampOf(Source() + source).value});
        }
        QVERIFY(WritePlanFile(book, plan).ok());
        QVERIFY(QFile::copy(Source() + u"a.mp3"_s, book + u"0004.gkf"_s));
        // The later cut: both chapters arrived and the playlist already lists five files, but the
        // plan is still there.
        if (playlistWritten) {
            QVERIFY(QFile::copy(Source() + u"b.mp3"_s, book + u"0005.gkf"_s));
            WriteBytes(Result() + u"BOOK_007.m3u"_s,
                       "#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\nBook7\\0003.gkf"
                       "\r\nBook7\\0004.gkf\r\nBook7\\0005.gkf\r\n");
        }
    }

    // A run that adds, cut short, is finished by the next run with its plan:
    // before its playlist (one new file arrived) or after it (the plan had
    // not yet gone).
    void anInterruptedAddingIsFinishedAsTheSameBook_data()
    {
        QTest::addColumn<bool>("playlistWritten");
        QTest::newRow("before the playlist") << false;
        QTest::newRow("after the playlist") << true;
    }

    void anInterruptedAddingIsFinishedAsTheSameBook()
    {
        QFETCH(bool, playlistWritten);
        InterruptedAdding(playlistWritten);
        const QString book = Result() + u"Book7/"_s;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // The count covers the plan's two files, not the five of the whole book.
        QCOMPARE(recorder_.calls.first(),
                 playlistWritten ? u"resume Book7 2/2?"_s : u"resume Book7 1/2?"_s);
        // Had the run taken the three old chapters for leftovers of an earlier book, they would be
        // gone here.
        QCOMPARE(Entries(book), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s,
                                             u"0004.gkf"_s, u"0005.gkf"_s}));
        QCOMPARE(ReadBytes(book + u"0001.gkf"_s), Pattern(1, 1024));
        QCOMPARE(ReadBytes(book + u"0005.gkf"_s), Pattern(12, 700));
        // The playlist starts with the book's first chapter and ends with its last, so the old
        // entries are kept in both cases.
        QVERIFY(ReadBytes(Result() + u"BOOK_007.m3u"_s)
                    .startsWith("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf"));
        QVERIFY(ReadBytes(Result() + u"BOOK_007.m3u"_s).endsWith("Book7\\0005.gkf\r\n"));
    }

    // Starting over would remove the book's own chapters with the new ones.
    void aDeclinedAddingIsOnlyContinued()
    {
        InterruptedAdding(false);
        recorder_.resumeAnswer = false;
        // The user may put off the run but not start it over, hence a notice and no further
        // question. The plan stays, and the next run asks to resume again.
        QCOMPARE(Run().outcome, RunSummary::Declined);
        QCOMPARE(recorder_.calls, (QStringList{u"resume Book7 1/2?"_s, u"information"_s}));
        QCOMPARE(recorder_.messages.value(0).text,
                 u"Книгу \"Book7\" можно только продолжить: её новые файлы добавляются к уже "
                 u"записанным."_s);
        QVERIFY(ReadPlanFile(Result() + u"Book7"_s).ok());
    }

    // The same chapters added twice are two sets of chapters: the question
    // counts what the book already holds.
    void theSameChaptersAddedTwiceComeTwice()
    {
        FinishedBookAndNewChapters(2);
        recorder_.appendAnswer = true;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // The copy left the sources and the listing as they were, so a second run can start
        // without Relist(). Only the recorder is reset.
        recorder_ = RecordingHost();
        recorder_.appendAnswer = true;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // The book now holds 3 + 2 = 5 files, and the second adding writes 0006 and 0007. 0005 and
        // 0007 both come from b.mp3.
        QCOMPARE(recorder_.calls.first(), u"append to Book7 (5)?"_s);
        QCOMPARE(ReadBytes(Result() + u"Book7/0007.gkf"_s), Pattern(12, 700));
        QCOMPARE(ReadBytes(Result() + u"Book7/0005.gkf"_s), Pattern(12, 700));
    }

    // A replace leaves nothing of the earlier book: its numbered files this
    // book did not overwrite go, and are counted; anything else stays, named.
    void aReplaceLeavesNothingOfTheEarlierBook()
    {
        MakeBook(1);
        QDir().mkpath(Result() + u"Book7"_s);
        // Longer than the new chapter of 1024 bytes, so writing into the old file without cutting
        // it would leave a tail that the comparison shows.
        WriteBytes(Result() + u"Book7/0001.gkf"_s, QByteArray(5000, 'o'));
        WriteBytes(Result() + u"Book7/0009.gkf"_s, "older run");
        WriteBytes(Result() + u"Book7/0010.mp3"_s, "older run");
        WriteBytes(Result() + u"Book7/cover.jpg"_s, "jpg");
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // The question counts the four files in the folder. The report counts two removals,
        // 0009.gkf and 0010.mp3: 0001.gkf was replaced by a new chapter, and cover.jpg has no
        // chapter's name. The other extension does not protect 0010.mp3.
        QCOMPARE(recorder_.calls.first(), u"replace Book7 (4)?"_s);
        QCOMPARE(ReadBytes(Result() + u"Book7/0001.gkf"_s), Pattern(1, 1024));
        QCOMPARE(Entries(Result() + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"cover.jpg"_s}));
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено успешно 1gkf-файлов!\r\nУдалены файлы прежней книги: 2.\r\n"
                 u"Оставлено в папке книги: cover.jpg."_s);
    }

    void bookFolderThatCannotBeMadeSaysWhyOnce_data()
    {
        QTest::addColumn<bool>("fileInTheWay");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file of that name") << true << u"файл уже существует"_s;
        QTest::newRow("a read-only result folder") << false << u"нет доступа"_s;
    }

    void bookFolderThatCannotBeMadeSaysWhyOnce()
    {
        QFETCH(bool, fileInTheWay);
        QFETCH(QString, reason);
        MakeBook(2);
        // A real file gives the first reason; the second comes from the hook, which works for root
        // too, whom a read-only folder mode would not stop.
        if (fileInTheWay)
            WriteBytes(Result() + u"Book7"_s, "a file");
        else
            posix::SetFaultHook(
                [](posix::Call call) { return call == posix::Call::Mkdir ? EACCES : 0; });
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        // One message and no started run: the cause is told once, not again for each source file.
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QCOMPARE(recorder_.messages.first().text, u"Не удаётся создать папку книги: \""_s +
                                                      Result() + u"Book7\" ("_s + reason + u")."_s);
        QCOMPARE(Entries(Source()).size(), 2);
    }

    void aSecondRunOfTheBookStopsBeforeTouchingIt_data()
    {
        // A letter-case-blind card gives one folder several spellings.
        QTest::addColumn<QString>("heldAs");
        QTest::newRow("the same spelling") << u"Book7"_s;
        QTest::newRow("another spelling") << u"BOOK7"_s;
    }

    void aSecondRunOfTheBookStopsBeforeTouchingIt()
    {
        QFETCH(QString, heldAs);
        MakeBook(2);
        QDir().mkpath(Result() + u"Book7"_s);
        // The first run's copy in progress, which a cleaning would take away.
        WriteBytes(Result() + u"Book7/.tallyfold-tmp-4242-1"_s, "in progress");
        // Has to stay in scope during Run(), as the lock is freed with this object. It also shows
        // that the lock holds between two takers in one process.
        const auto first = BookLock::Take(Result() + heldAs);
        QVERIFY(first.ok());
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QCOMPARE(recorder_.messages.first().text, u"Книга \"Book7\" уже записывается."_s);
        // The other run's temporary file survives, so the lock is taken before leftovers are
        // cleaned away.
        QCOMPARE(Entries(Result() + u"Book7"_s), QStringList{u".tallyfold-tmp-4242-1"_s});
    }

    void aLockFolderNotTheUsersAloneStopsTheRunWithWhy_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another user's")
            << true << u"папка блокировок принадлежит пользователю nobody"_s;
        QTest::newRow("open to others")
            << false << u"папка блокировок доступна другим пользователям"_s;
    }

    void aLockFolderNotTheUsersAloneStopsTheRunWithWhy()
    {
        QFETCH(bool, foreign);
        QFETCH(QString, reason);
        // Only root may give a folder away, so this row is skipped for others; the row with the
        // open folder runs for anyone.
        if (foreign && ::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        MakeBook(1);
        // The lock folder that the temporary folder would hold, made first.
        const QString tmp = dir_->path() + u"/tmp"_s;
        // The lock folder is named after the effective user id, so each user has one of their own.
        const QByteArray lockFolder =
            QFile::encodeName(tmp + u"/tallyfold-"_s + QString::number(::geteuid()));
        QVERIFY(QDir().mkpath(QFile::decodeName(lockFolder)));
        // 0700 is the mode wanted, so the first row fails by its owner alone. 0755 lets others in,
        // so the second fails by its mode alone.
        QCOMPARE(::chmod(lockFolder.constData(), foreign ? 0700 : 0755), 0);
        if (foreign)
            QCOMPARE(::chown(lockFolder.constData(), 65534, 65534), 0);
        // Points the lock lookup at the prepared folder for as long as it lives, which must cover
        // the run.
        const LockFolderIn lockFolderIn(tmp);
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QCOMPARE(recorder_.messages.first().text,
                 u"Не удаётся заблокировать книгу \"Book7\" ("_s + reason + u")."_s);
        // Without a lock nothing is made: no book folder, and no lock file in the folder that was
        // refused.
        QCOMPARE(Entries(Result()), QStringList());
        QCOMPARE(Entries(QFile::decodeName(lockFolder)), QStringList());
    }

    void aKilledPlaylistWriteIsCleanedByTheBooksNextRunOnly()
    {
        MakeBook(1);
        // Earlier playlists must exist, since the writers are stopped at the rename that replaces
        // one.
        WriteBytes(Result() + u"BOOK_007.m3u"_s, "#EXTM3U\r\nBook7\\0001.gkf");
        WriteBytes(Result() + u"BOOK_008.m3u"_s, "#EXTM3U\r\nBook8\\0001.gkf");
        const QString killed = PlaylistWriteCutShort(u"Book7"_s, SIGKILL);
        const QString anotherBooks = PlaylistWriteCutShort(u"Book8"_s, SIGKILL);
        // Book07 makes BOOK_007.m3u too; its run is writing it now.
        pid_t writing = 0;
        const QString inProgress = PlaylistWriteCutShort(u"Book07"_s, SIGSTOP, &writing);
        // Runs on each way out of the test, a failed check included. SIGKILL ends a stopped
        // process too. The test for a positive id matters: kill() with 0 would signal the whole
        // process group.
        const auto endWriter = qScopeGuard([&] {
            if (writing > 0 && ::kill(writing, SIGKILL) == 0)
                ::waitpid(writing, nullptr, 0);
        });
        QVERIFY(!killed.isEmpty() && !anotherBooks.isEmpty() && !inProgress.isEmpty());

        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // Just the killed writer's file of this book goes. Book8's stays because it is another
        // playlist's. Book07's stays although it is for the same playlist name, because its writer
        // is still alive.
        QStringList kept{anotherBooks, inProgress, u"BOOK_007.m3u"_s, u"BOOK_008.m3u"_s,
                         u"Book7"_s};
        kept.sort();
        QCOMPARE(Entries(Result()), kept);
    }

    void theLockGoesWithTheRun()
    {
        MakeBook(1);
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // The lock taken here is a temporary and is freed at the end of the statement, so the last
        // line of the test can take it again while Book8's is held.
        QVERIFY(BookLock::Take(Result() + u"Book7"_s).ok());
        // Two books never share a lock.
        const auto other = BookLock::Take(Result() + u"Book8"_s);
        QVERIFY(other.ok());
        QVERIFY(BookLock::Take(Result() + u"Book7"_s).ok());
    }

    void aFolderHoldingAnEarlierBookIsUsedOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void aFolderHoldingAnEarlierBookIsUsedOnlyWhenAllowed()
    {
        QFETCH(bool, allowed);
        MakeBook(2);
        // The question counts two entries, this folder and 0001.gkf. The stale temporary file is
        // not counted.
        QDir().mkpath(Result() + u"Book7/extras"_s);
        WriteBytes(Result() + u"Book7/0001.gkf"_s, "earlier book");
        WriteBytes(Result() + u"Book7/.tallyfold-tmp-1-1"_s, "stale");
        recorder_.replaceAnswer = allowed;
        const RunSummary summary = Run();
        QCOMPARE(recorder_.calls.first(), u"replace Book7 (2)?"_s);
        if (allowed) {
            QCOMPARE(summary.outcome, RunSummary::AllArrived);
            QCOMPARE(ReadBytes(Result() + u"Book7/0001.gkf"_s), Pattern(1, 1024));
            return;
        }
        QCOMPARE(summary.outcome, RunSummary::Declined);
        QCOMPARE(recorder_.calls.size(), 1); // not an event, not a word more
        QCOMPARE(ReadBytes(Result() + u"Book7/0001.gkf"_s), QByteArray("earlier book"));
        // After a no the result folder has gained no playlist.
        QCOMPARE(Entries(Result()), QStringList{u"Book7"_s});
    }

    void aRunLeavesNoPlanBehind()
    {
        MakeBook(2);
        bool planSeen = false;
        // The flag only ever goes from false to true, since the plan exists for part of the run
        // and the host is called before and after it.
        recorder_.onPump = [&] {
            planSeen = planSeen || QFileInfo::exists(Result() + u"Book7/.tallyfold-plan"_s);
        };
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QVERIFY(planSeen);
        QCOMPARE(Entries(Result() + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
        const auto gone = ReadPlanFile(Result() + u"Book7"_s);
        // The plan is gone, rather than there and unreadable.
        QCOMPARE(gone.error, ENOENT);
    }

    void anInterruptedMoveIsFinishedWithItsPlannedNumbers()
    {
        InterruptedMove();
        // One digit and mp3 are asked for on purpose: the plan's four digits and gkf must win, or
        // one book would hold two kinds of names.
        const RunSummary summary = RunBook(state_, recorder_.host(), u"Book7"_s, u"1"_s, u"mp3"_s);
        QCOMPARE(summary.outcome, RunSummary::AllArrived);
        // Three of five: 0001 and 0002 arrived and lost their sources, 0003 arrived with its
        // source still there.
        QCOMPARE(recorder_.calls.first(), u"resume Book7 3/5?"_s);
        const QString book = Result() + u"Book7/"_s;
        QCOMPARE(Entries(book), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s,
                                             u"0004.gkf"_s, u"0005.gkf"_s}));
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(ReadBytes(book + u"000%1.gkf"_s.arg(k)), Pattern(k, k * 1024));
        // 3.mp3 was never removed by the interrupted run. The folder can only go if this run
        // removes that source too, without writing 0003 again.
        QVERIFY(!QFileInfo::exists(Source()));
        // Said once the user agreed: the book goes on as it was planned.
        QCOMPARE(recorder_.messages.size(), 2);
        QCOMPARE(recorder_.messages.first().text,
                 u"Продолжение с прежними параметрами: 4 цифры, gkf."_s);
        QCOMPARE(recorder_.messages.first().severity, Severity::Information);
        // The closing count is of the whole plan, the three files that arrived earlier included.
        QCOMPARE(recorder_.messages.last().text, u"Сохранено успешно 5gkf-файлов!"_s);
        // The playlist lists the whole book, in its planned order.
        QCOMPARE(ReadBytes(Result() + u"BOOK_007.m3u"_s),
                 QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\nBook7\\0003.gkf\r\n"
                            "Book7\\0004.gkf\r\nBook7\\0005.gkf\r\n"));
    }

    // Chosen, the tags' order numbers the book; each file stays its source's
    // bytes.
    void aBookInItsTagsOrder()
    {
        MakeBook(3);
        // 1.mp3 becomes track 3, 2.mp3 track 1 and 3.mp3 track 2, so the book runs 2.mp3, 3.mp3,
        // 1.mp3.
        ChooseTagOrder({3, 1, 2});
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(ReadBytes(Result() + u"Book7/0001.gkf"_s), Pattern(2, 2 * 1024));
        QCOMPARE(ReadBytes(Result() + u"Book7/0002.gkf"_s), Pattern(3, 3 * 1024));
        QCOMPARE(ReadBytes(Result() + u"Book7/0003.gkf"_s), Pattern(1, 1024));
    }

    // A run resumed with the other order keeps its plan's, and says so.
    void aResumedRunKeepsItsPlansOrder()
    {
        InterruptedMove(); // planned by name; 3.mp3, 4.mp3 and 5.mp3 are left
        // By these tags 5.mp3 would come before 4.mp3 and 3.mp3. Following them would give numbers
        // already planned to other files.
        ChooseTagOrder({3, 2, 1});
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // The order is named only because it differs from the one chosen now; the resume without
        // tags says just the digits and the extension.
        QCOMPARE(recorder_.messages.first().text,
                 u"Продолжение с прежними параметрами: 4 цифры, gkf, порядок по именам."_s);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(ReadBytes(Result() + u"Book7/000%1.gkf"_s.arg(k)), Pattern(k, k * 1024));
    }

    // A chapter overwritten in place with other bytes of its size is no
    // arrived chapter: it is written again from its source, and only then
    // may a move let the source go.
    void aChapterIsInPlaceOnlyWithItsSourcesBytes_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void aChapterIsInPlaceOnlyWithItsSourcesBytes()
    {
        QFETCH(bool, move);
        MakeBook(3);
        const QString book = Result() + u"Book7/"_s;
        QDir().mkpath(book);
        QVERIFY(WritePlanFile(book, NumberedPlan(Source(), 3)).ok());
        for (int k = 1; k <= 3; ++k)
            QVERIFY(QFile::copy(Source() + u"%1.mp3"_s.arg(k), book + u"000%1.gkf"_s.arg(k)));
        QByteArray other = Pattern(2, 2 * 1024);
        // One byte differs and the length is the same, so a comparison of sizes would take the
        // chapter for arrived.
        other[100] = char(other[100] ^ 0x55);
        QFile::remove(book + u"0002.gkf"_s);
        WriteBytes(book + u"0002.gkf"_s, other);
        state_.Options.DeleteSource = move ? 1 : 0;

        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        // The changed chapter is already left out of the count in the question: two of three.
        QCOMPARE(recorder_.calls.first(), u"resume Book7 2/3?"_s);
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(ReadBytes(book + u"000%1.gkf"_s.arg(k)), Pattern(k, k * 1024));
        // In the move row the sources go only after 0002 was written again; trusting the damaged
        // copy would have lost the chapter.
        QCOMPARE(QFileInfo::exists(Source()), !move);
    }

    void aResumedRunNamesWhatItCannotFinish()
    {
        InterruptedMove();
        // Edited since the plan, and a chapter nobody planned.
        WriteBytes(Source() + u"4.mp3"_s, "edited");
        WriteBytes(Source() + u"6.mp3"_s, "new");
        Relist();
        const RunSummary summary = Run();
        QCOMPARE(summary.outcome, RunSummary::SomeFailed);
        // 0001, 0002, 0003 and 0005 are in place. 6.mp3 is not counted as failed, since it has no
        // number in this plan, and is named on a line of its own.
        QCOMPARE(summary.arrived, 4);
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено 4 из 5 gkf-файлов.\r\n"
                 u"Не удалось обработать: 4.mp3 (файл изменился во время перемещения).\r\n"
                 u"Не входят в прерванную запись: 6.mp3.\r\n"
                 u"Запустите запись снова, чтобы повторить."_s);
        QCOMPARE(Entries(Source()), (QStringList{u"4.mp3"_s, u"6.mp3"_s}));
        QVERIFY(!QFileInfo::exists(Result() + u"Book7/0004.gkf"_s));
        QCOMPARE(ReadBytes(Result() + u"Book7/0005.gkf"_s), Pattern(5, 5 * 1024));
    }

    // A plan file is input from a stranger: one that does not check is
    // neither followed nor deleted, and nothing is touched.
    void aPlanFileNoRunOfOursWroteIsNeverFollowed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("otherSourceFolder");
        // From res/Book7/ this path leads to victim/notes.txt, and the source path of the third
        // row leads from src/ to victim/v.mp3. Both files are made by the test, so a plan that was
        // followed would show.
        QTest::newRow("a target outside the result folder")
            << u"../../victim/notes.txt"_s << u"1.mp3"_s << false << false;
        QTest::newRow("a target over the playlist")
            << u"../BOOK_007.m3u"_s << u"1.mp3"_s << true << false;
        QTest::newRow("a source outside the source folder")
            << u"0001.gkf"_s << u"../victim/v.mp3"_s << true << false;
        QTest::newRow("a target that is no number") << u"evil.sh"_s << u"1.mp3"_s << false << false;
        QTest::newRow("the plan of another source folder")
            << u"0001.gkf"_s << u"1.mp3"_s << true << true;
    }

    void aPlanFileNoRunOfOursWroteIsNeverFollowed()
    {
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(bool, move);
        QFETCH(bool, otherSourceFolder);
        MakeBook(2);
        const QString victim = dir_->path() + u"/victim/"_s;
        QDir().mkpath(victim);
        WriteBytes(victim + u"notes.txt"_s, "private");
        WriteBytes(victim + u"v.mp3"_s, "private");
        const QString book = Result() + u"Book7/"_s;
        QDir().mkpath(book);
        // The stamp is the true one of 1.mp3, so no row is refused merely because its source seems
        // to have changed.
        PlanFile plan{otherSourceFolder ? victim : Source(),
                      {{target, source, StampOf(Source() + u"1.mp3"_s).value}}};
        // Written as bytes, past WritePlanFile(), as a file that came with the card would be.
        WriteBytes(book + u".tallyfold-plan"_s, PlanFileBytes(plan));
        const QByteArray planted = ReadBytes(book + u".tallyfold-plan"_s);
        state_.Options.DeleteSource = move ? 1 : 0;

        QCOMPARE(Run().outcome, RunSummary::Stopped);
        // No resume question is asked: the plan is judged before the user is offered to follow it.
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QCOMPARE(recorder_.messages.first().text,
                 u"План записи книги \"Book7\" повреждён: "_s + book +
                     u".tallyfold-plan. Удалите его, чтобы записать книгу заново."_s);
        QCOMPARE(ReadBytes(book + u".tallyfold-plan"_s), planted);
        QCOMPARE(Entries(book), QStringList{u".tallyfold-plan"_s});
        QCOMPARE(Entries(victim), (QStringList{u"notes.txt"_s, u"v.mp3"_s}));
        QCOMPARE(ReadBytes(victim + u"notes.txt"_s), QByteArray("private"));
        QCOMPARE(Entries(Source()), (QStringList{u"1.mp3"_s, u"2.mp3"_s}));
        QCOMPARE(Entries(Result()), QStringList{u"Book7"_s});
    }

    // What stands at the plan file's name is read only as a plan can be: a
    // regular file, not through a link, without waiting, lines of at most 8 KiB.
    void aPlanFileThatIsNoPlanIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to a plan") << u"link"_s;
        QTest::newRow("a FIFO") << u"fifo"_s;
        QTest::newRow("a line over 8 KiB") << u"long line"_s;
    }

    void aPlanFileThatIsNoPlanIsNotRead()
    {
        QFETCH(QString, kind);
        MakeBook(2);
        const QString book = Result() + u"Book7/"_s;
        QDir().mkpath(book);
        const QString plan = book + u".tallyfold-plan"_s;
        PlanFile planned = NumberedPlan(Source(), 2);
        if (kind == u"link"_s) {
            // The link leads to a plan that would be accepted as a regular file in this place, so
            // the link itself is the reason.
            WriteBytes(dir_->path() + u"/elsewhere"_s, PlanFileBytes(planned));
            QVERIFY(QFile::link(dir_->path() + u"/elsewhere"_s, plan));
        } else if (kind == u"fifo"_s) {
            // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a
            // plain open would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(plan).constData(), 0600), 0);
        } else {
            // 9000 letters in one name pass the 8192 bytes a line may have; apart from its length
            // the plan is well formed.
            planned.files[1].source = QString(9000, u'x') + u".mp3"_s;
            WriteBytes(plan, PlanFileBytes(planned));
        }
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QVERIFY(
            recorder_.messages.first().text.startsWith(u"План записи книги \"Book7\" повреждён"_s));
        // Left as it was; a FIFO is listed only among the system's entries.
        QCOMPARE(QDir(book).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
                 QStringList{u".tallyfold-plan"_s});
        QCOMPARE(Entries(Source()), (QStringList{u"1.mp3"_s, u"2.mp3"_s}));
    }

    void aDeclinedResumeLeavesEverythingAsItIs()
    {
        InterruptedMove();
        recorder_.resumeAnswer = false;
        QCOMPARE(Run().outcome, RunSummary::Declined);
        // Why no "start over" question follows is said.
        QCOMPARE(recorder_.calls, (QStringList{u"resume Book7 3/5?"_s, u"information"_s}));
        QCOMPARE(Entries(Source()), (QStringList{u"3.mp3"_s, u"4.mp3"_s, u"5.mp3"_s}));
        QVERIFY(ReadPlanFile(Result() + u"Book7"_s).ok());
    }

    // "Нет" to the resume asks whether to write the book afresh, but only
    // where every chapter in the book folder still has its source: a fresh
    // plan replaces the interrupted one and removes its files as a replace.
    // Where it may not, the user is told why the book can only go on.
    void aDeclinedResumeStartsOverOnlyWhereNothingIsLost_data()
    {
        // "asked" tells whether the second question may come at all, "startOver" how it would be
        // answered. Rows with startOver true and asked false show that a ready yes is not acted
        // on.
        QTest::addColumn<bool>("moveNow");
        QTest::addColumn<QString>("source"); // what became of a source after 0001 arrived
        QTest::addColumn<bool>("startOver");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("why");
        const QString afterMove = u"Книгу \"Book7\" можно только продолжить: перемещённые файлы "
                                  u"есть только в папке книги."_s;
        const QString changed =
            u"Книгу \"Book7\" можно только продолжить: исходный файл удалён или изменён: "_s;
        QTest::newRow("a copy, started over") << false << u"kept"_s << true << true << QString();
        QTest::newRow("a copy, declined again") << false << u"kept"_s << false << true << QString();
        QTest::newRow("a move: its chapters are the only copies")
            << true << u"1.mp3 gone"_s << true << false << afterMove;
        QTest::newRow("a chapter whose source went")
            << false << u"1.mp3 gone"_s << true << false << changed + u"1.mp3."_s;
        QTest::newRow("a chapter whose source was rewritten")
            << false << u"2.mp3 changed"_s << true << false << changed + u"2.mp3."_s;
        // No source has gone yet, but with the move option on, the book folder counts as holding
        // the only copies.
        QTest::newRow("a copy taken up as a move")
            << true << u"kept"_s << true << false << afterMove;
    }

    void aDeclinedResumeStartsOverOnlyWhereNothingIsLost()
    {
        QFETCH(bool, moveNow);
        QFETCH(QString, source);
        QFETCH(bool, startOver);
        QFETCH(bool, asked);
        QFETCH(QString, why);
        MakeBook(5);
        const QString book = Result() + u"Book7/"_s;
        QDir().mkpath(book);
        QVERIFY(WritePlanFile(book, NumberedPlan(Source(), 5)).ok());
        for (int k = 1; k <= 2; ++k)
            QVERIFY(QFile::copy(Source() + u"%1.mp3"_s.arg(k), book + u"000%1.gkf"_s.arg(k)));
        // No line of the plan names this file. It must show up in the start-over count and not in
        // the resume count.
        WriteBytes(book + u"0009.gkf"_s, "an earlier book's");
        // 1.mp3 leaves the listing as well; a name listed but gone would stop the run for another
        // reason. A rewritten 2.mp3 keeps its name, so that listing stays good.
        if (source == u"1.mp3 gone"_s) {
            QFile::remove(Source() + u"1.mp3"_s);
            Relist();
        }
        if (source == u"2.mp3 changed"_s)
            WriteBytes(Source() + u"2.mp3"_s, "retagged since");
        state_.Options.DeleteSource = moveNow ? 1 : 0;
        recorder_.resumeAnswer = false;
        recorder_.startOverAnswer = startOver;
        const QStringList before = Entries(book);

        // Afresh with three digits: nothing of the interrupted plan is kept.
        const RunSummary summary = RunBook(state_, recorder_.host(), u"Book7"_s, u"3"_s, u"gkf"_s);
        QStringList questions{u"resume Book7 2/5?"_s};
        // Three files would be removed: the two chapters that arrived and 0009.gkf. The plan file
        // is not counted.
        if (asked)
            questions << u"start Book7 over (3)?"_s;
        // Only the opening calls are compared here, as a run that starts over goes on with its own
        // events after the questions.
        QCOMPARE(recorder_.calls.mid(0, questions.size()), questions);
        if (!why.isEmpty())
            questions << u"information"_s;
        if (!(asked && startOver)) {
            QCOMPARE(summary.outcome, RunSummary::Declined);
            QCOMPARE(recorder_.calls, questions);
            // value(0) gives an empty message when there is none, which fits the row declined
            // twice, where nothing has to be explained.
            QCOMPARE(recorder_.messages.value(0).text, why);
            QCOMPARE(Entries(book), before);
            QVERIFY(ReadPlanFile(book).ok());
            return;
        }
        QCOMPARE(summary.outcome, RunSummary::AllArrived);
        // The three-digit names overwrite none of the four-digit ones, so all three old files are
        // removed and counted in the message below.
        QCOMPARE(Entries(book), (QStringList{u"001.gkf"_s, u"002.gkf"_s, u"003.gkf"_s, u"004.gkf"_s,
                                             u"005.gkf"_s}));
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(ReadBytes(book + u"00%1.gkf"_s.arg(k)), Pattern(k, k * 1024));
        QCOMPARE(recorder_.messages.size(), 1);
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено успешно 5gkf-файлов!\r\nУдалены файлы прежней книги: 3."_s);
        QCOMPARE(Entries(Source()).size(), 5);
    }

    void aStoppedRunFinishesItsFileKeepsItsPlanAndIsResumed_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void aStoppedRunFinishesItsFileKeepsItsPlanAndIsResumed()
    {
        QFETCH(bool, move);
        MakeBook(5);
        state_.Options.DeleteSource = move ? 1 : 0;
        int asked = 0;
        // The run asks once before each file: the first two answers are no and the third is yes,
        // so two files are finished.
        recorder_.stopWhen = [&] { return ++asked > 2; }; // after the second file
        const RunSummary stopped = Run();
        QCOMPARE(stopped.outcome, RunSummary::Interrupted);
        QCOMPARE(stopped.arrived, 2);
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено 2 из 5 gkf-файлов.\r\nЗапись книги остановлена. Нажмите Старт, чтобы "
                 u"продолжить."_s);
        QVERIFY(recorder_.calls.last().startsWith(u"ended "_s));
        // The plan stays as the promise of a resume, and no temporary file is left. The playlist
        // is not written until the book is whole.
        QCOMPARE(Entries(Result() + u"Book7"_s),
                 (QStringList{u".tallyfold-plan"_s, u"0001.gkf"_s, u"0002.gkf"_s}));
        QVERIFY(!QFileInfo::exists(Result() + u"BOOK_007.m3u"_s));
        QCOMPARE(Entries(Source()).size(), move ? 3 : 5);

        // This also drops the stop condition, whose counter is already past 2 and would end the
        // second run at once.
        recorder_ = RecordingHost();
        // After a move two sources are gone, and the listing has to match.
        Relist();
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(recorder_.calls.first(), u"resume Book7 2/5?"_s);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(ReadBytes(Result() + u"Book7/000%1.gkf"_s.arg(k)), Pattern(k, k * 1024));
        QVERIFY(QFileInfo::exists(Result() + u"BOOK_007.m3u"_s));
    }

    void roomIsCountedInWholeClusters()
    {
        ScratchMount small("64k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        // 3,000 bytes, but 30 pages of 4 KiB and three more (the folder, the
        // playlist, the plan file): far beyond 64 KiB, and the message gives
        // the figures it compared.
        QDir().mkpath(Source());
        for (int k = 1; k <= 30; ++k)
            WriteBytes(Source() + u"%1.mp3"_s.arg(k), Pattern(k, 100));
        // Thirty files of one page each and three pages more need 33 * 4096 = 135168 bytes,
        // against 65536 free.
        Relist(small.path());
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QVERIFY2(recorder_.messages.first().text.contains(u"Свободно: 65536, требуется: "_s +
                                                          QString::number((30 + 3) * 4096) +
                                                          u".\r\n"_s),
                 qPrintable(recorder_.messages.first().text));
        // The room is measured before the book folder is made, so the small disk stays empty.
        QCOMPARE(Entries(small.path()), QStringList());
    }

    void aDiscBookIsNumberedThroughout_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void aDiscBookIsNumberedThroughout()
    {
        QFETCH(bool, move);
        // Eleven discs are the fewest that show two files sorted by number beyond 10; sorted as
        // text, CD10 and CD11 would come before CD2.
        MakeDiscBook(11, 2); // CD10 and CD11 after CD9, not after CD1
        WriteBytes(Source() + u"CD2/cover.jpg"_s, "cover");
        state_.Options.DeleteSource = move ? 1 : 0;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(recorder_.messages.first().text, u"Сохранено успешно 22gkf-файлов!"_s);
        const QString book = Result() + u"Book7/"_s;
        for (int d = 1; d <= 11; ++d) {
            for (int t = 1; t <= 2; ++t) {
                // Two tracks a disc: disc 10, track 1 is number 2 * 9 + 1 = 19 and disc 11, track
                // 2 is 22.
                const int k = 2 * (d - 1) + t;
                QCOMPARE(ReadBytes(book + u"%1.gkf"_s.arg(k, 4, 10, QChar(u'0'))),
                         Pattern(100 * d + t, 500));
            }
        }
        QVERIFY(ReadBytes(Result() + u"BOOK_007.m3u"_s).endsWith("Book7\\0022.gkf\r\n"));
        if (move) // each emptied disc goes; the cover keeps its disc and the source folder
            QCOMPARE(Entries(Source()), QStringList{u"CD2"_s});
        else
            QCOMPARE(Entries(Source()).size(), 11);
    }

    void aResultFolderInsideTheSourceFolderIsNoDisc()
    {
        MakeDiscBook(2, 2);
        // The result folder is the source folder, and an earlier run with
        // the extension mp3 left a book folder that now looks like a disc.
        state_.ResultDir = Source();
        QDir().mkpath(Source() + u"Book7"_s);
        WriteBytes(Source() + u"Book7/0001.mp3"_s, "earlier");
        // The listing takes Book7 for a third disc and holds five files: four tracks and the
        // earlier 0001.mp3.
        QVERIFY(ListBookFiles(state_.SourceDir, state_.SourceFiles, u"*.mp3"_s).value.discs == 3);
        state_.FileCount = std::int32_t(state_.SourceFiles.size() - 1);
        const RunSummary summary = RunBook(state_, recorder_.host(), u"Book7"_s, u"4"_s, u"mp3"_s);
        QCOMPARE(summary.outcome, RunSummary::AllArrived);
        // Four files are saved, so the run left its own book folder out of the sources. The last
        // of them is the second track of CD2, not the earlier file.
        QCOMPARE(recorder_.messages.last().text, u"Сохранено успешно 4mp3-файлов!"_s);
        QCOMPARE(ReadBytes(Source() + u"Book7/0004.mp3"_s), Pattern(202, 500));
    }

    void aDiscThatIsTheBookFolderUnderAnotherNameIsRefused()
    {
        MakeDiscBook(2, 1);
        // The two paths differ as text, so the run has to find out where the link leads. Otherwise
        // it would write numbered files among the sources of CD2.
        QVERIFY(QFile::link(Source() + u"CD2"_s, Result() + u"Book7"_s));
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.messages.first().text,
                 u"Папка книги совпадает с исходной папкой: \""_s + Result() + u"Book7\""_s);
        QCOMPARE(Entries(Source() + u"CD2"_s), QStringList{u"01.mp3"_s});
    }

    void unreadableSourceStopsBeforeAnything()
    {
        MakeBook(3);
        // The listing is left stale on purpose. All sources are tried before the first is copied,
        // so 1.mp3 is not copied either and no book folder appears.
        QFile::remove(Source() + u"2.mp3"_s); // gone since the listing
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QCOMPARE(recorder_.messages.first().text,
                 u"Не удаётся прочитать файл: \r\n"_s + Source() + u"2.mp3"_s);
        QCOMPARE(Entries(Result()), QStringList());
    }

    void folderWithoutMp3FilesStopsBeforeAnything()
    {
        MakeBook(0);
        // The count does not tell an empty folder from one with a single file, so the run has to
        // notice by itself that there is nothing to read.
        QCOMPARE(state_.FileCount, 1);
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QCOMPARE(Entries(Result()), QStringList());
    }

    void notEnoughRoomStops()
    {
        ScratchMount small("64k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        MakeBook(3, small.path()); // 6 KiB fits
        WriteBytes(Source() + u"4.mp3"_s, QByteArray(100 * 1024, 'x'));
        Relist(small.path());
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        const QString text = recorder_.messages.first().text;
        // In pages of 4 KiB: one for each of the three small files, 25 for 100 KiB and three
        // besides, 31 in all or 126976 bytes. The path is shown without its final slash.
        QVERIFY2(text.startsWith(u"К сожалению, недостаточно места на диске: \""_s +
                                 small.path().chopped(1) + u"\"\r\nСвободно: 65536, требуется: "_s +
                                 QString::number((3 + 25 + 3) * 4096) + u".\r\n"_s),
                 qPrintable(text));
        QVERIFY(
            text.endsWith(u"Пожалуйста освободите место и начните процесс обработки заново."_s));
        QCOMPARE(Entries(small.path()), QStringList());
    }

    void moveWithinOneFilesystemNeedsNoRoom()
    {
        ScratchMount small("64k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        // Sources and result on the same nearly full tmpfs: only a rename.
        // The room left holds the run's plan and the playlist.
        const QString source = small.path() + u"src/"_s;
        QDir().mkpath(source);
        // The two files take 56 of the 64 KiB. A copy would need as much again, while the move
        // needs just the 8 KiB left for its small files.
        WriteBytes(source + u"1.mp3"_s, QByteArray(36 * 1024, 'a'));
        WriteBytes(source + u"2.mp3"_s, QByteArray(20 * 1024, 'b'));
        state_.SourceDir = source;
        state_.ResultDir = small.path();
        QVERIFY(ListFiles(source, state_.SourceFiles, u"*.mp3"_s).ok());
        // Set by hand as the size of the list less one, since Relist() works on the usual source
        // folder.
        state_.FileCount = 2;
        state_.Options.DeleteSource = 1;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(Entries(small.path() + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
    }

    void diskFillingUpMidRunLeavesNoPartialFile()
    {
        ScratchMount small("160k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        QDir().mkpath(Source());
        // 45 KiB take 12 pages, so three files and three pages more need 39 * 4 = 156 KiB of the
        // 160, and the run is let through.
        for (int k = 1; k <= 3; ++k)
            WriteBytes(Source() + u"%1.mp3"_s.arg(k), Pattern(k, 45 * 1024));
        Relist(small.path());
        // The room test passes; then another program fills the disk once the
        // first file is copied.
        recorder_.onPump = [&] {
            // The filler is written once, after the first file is reported done. With 48 KiB in
            // use and 80 KiB filled, 32 KiB remain, less than the next file needs.
            if (recorder_.calls.contains(u"done 1: 33% 167"_s) &&
                !QFileInfo::exists(small.path() + u"filler"_s))
                WriteBytes(small.path() + u"filler"_s, QByteArray(80 * 1024, 'f'));
        };
        const RunSummary second = Run();
        QCOMPARE(second.outcome, RunSummary::SomeFailed);
        QCOMPARE(recorder_.messages.first().severity, Severity::Error);
        const QStringList numbered =
            Entries(small.path() + u"Book7"_s).filter(QRegularExpression(u"^\\d{4}\\.gkf$"_s));
        // Which files made it is left open, but a numbered name must hold its source's full
        // content. The temporary file of the failed copy may not appear under such a name.
        for (const QString& name : numbered) {
            const int k = name.left(4).toInt();
            QCOMPARE(ReadBytes(small.path() + u"Book7/"_s + name), Pattern(k, 45 * 1024));
        }
        QVERIFY(numbered.size() < 3);
        // A copy removes no source, whatever failed.
        QCOMPARE(Entries(Source()).size(), 3);
    }

    void failureNamesItsReason_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("EACCES") << EACCES << u"нет доступа"_s;
        QTest::newRow("EPERM") << EPERM << u"нет доступа"_s;
        QTest::newRow("ENOSPC") << ENOSPC << u"нет места на диске"_s;
        QTest::newRow("EDQUOT") << EDQUOT << u"нет места на диске"_s;
        // EEXIST: moveOntoExistingTargetsFailsAndCounts (a copy replaces).
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << u"слишком длинное имя"_s;
        QTest::newRow("EFBIG") << EFBIG << u"файл слишком велик для этой файловой системы"_s;
        QTest::newRow("EROFS") << EROFS << u"диск только для чтения"_s;
        QTest::newRow("ENOENT") << ENOENT << u"файл не найден"_s;
        QTest::newRow("EIO") << EIO << u"ошибка ввода-вывода"_s;
        // An error without a wording of its own is shown with its number and the system's text for
        // it, so it can still be looked up.
        QTest::newRow("another") << EMLINK
                                 << u"ошибка "_s + QString::number(EMLINK) + u": "_s +
                                        QString::fromLocal8Bit(std::strerror(EMLINK));
    }

    void failureNamesItsReason()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        MakeBook(3);
        // The run's plan, then the copies that wait closed under a temporary
        // name (the first waits open, unnamed): the second copy's fails.
        int publishes = 0;
        posix::SetFaultHook([&](posix::Call call) {
            // The counter moves only on Linkat calls, because && stops at the first false side.
            // Call 1 publishes the plan and call 2 the second copy.
            return call == posix::Call::Linkat && ++publishes == 2 ? error : 0;
        });
        const RunSummary summary = Run();
        QCOMPARE(summary.outcome, RunSummary::SomeFailed);
        // The failure does not end the run: the third file is still copied and keeps its planned
        // number 3.
        QCOMPARE(summary.arrived, 2);
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено 2 из 3 gkf-файлов.\r\n"
                 u"Не удалось обработать: 2.mp3 ("_s +
                     reason + u").\r\nЗапустите запись снова, чтобы повторить."_s);
        // The plan file stays, so that the same run again retries the file.
        QCOMPARE(Entries(Result() + u"Book7"_s),
                 (QStringList{u".tallyfold-plan"_s, u"0001.gkf"_s, u"0003.gkf"_s}));
        // The playlist lists what arrived, nothing that is not there.
        QCOMPARE(ReadBytes(Result() + u"BOOK_007.m3u"_s),
                 QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0003.gkf\r\n"));
    }

    // A copy is told as arrived only once it is on the medium: one whose
    // sync fails is named, and its plan is left for a rerun to finish.
    void copyThatIsNotDurableIsAFailure_data()
    {
        QTest::addColumn<bool>("syncfsUnknown"); // each file synced on its own, as on FUSE
        QTest::addColumn<int>("failedFsync");    // counted from the end of the copies
        QTest::addColumn<QStringList>("book");
        QTest::addColumn<QString>("message");
        // Without syncfs each copy has an fsync of its own, so the second one belongs to 2.mp3 and
        // the other two files are not affected.
        QTest::newRow("the second file's data")
            << true << 2 << QStringList{u".tallyfold-plan"_s, u"0001.gkf"_s, u"0003.gkf"_s}
            << u"Сохранено 2 из 3 gkf-файлов.\r\nНе удалось обработать: 2.mp3 (ошибка "
               u"ввода-вывода).\r\nЗапустите запись снова, чтобы повторить."_s;
        // Here the copies were synced together, and the first fsync after them is the folder's.
        // Without it no name is certain to last, so all three count as failed and are removed.
        QTest::newRow("the folder's names")
            << false << 1 << QStringList{u".tallyfold-plan"_s}
            << u"Сохранено 0 из 3 gkf-файлов.\r\nНе удалось обработать: 1.mp3 (ошибка "
               u"ввода-вывода), и ещё 2.\r\nЗапустите запись снова, чтобы повторить."_s;
    }

    void copyThatIsNotDurableIsAFailure()
    {
        QFETCH(bool, syncfsUnknown);
        QFETCH(int, failedFsync);
        QFETCH(QStringList, book);
        QFETCH(QString, message);
        MakeBook(3);
        int fsyncs = 0;
        posix::SetFaultHook([&](posix::Call call) {
            if (call == posix::Call::Fstatfs && syncfsUnknown)
                return ENOSYS;
            // Earlier fsyncs, such as the plan's, are not counted; counting starts once the third
            // copy is reported done.
            const bool copied = recorder_.calls.contains(u"done 3: 100% 500"_s);
            return call == posix::Call::Fsync && copied && ++fsyncs == failedFsync ? EIO : 0;
        });
        QCOMPARE(Run().outcome, RunSummary::SomeFailed);
        QCOMPARE(recorder_.messages.first().severity, Severity::Error);
        QCOMPARE(recorder_.messages.first().text, message);
        QCOMPARE(Entries(Result() + u"Book7"_s), book);
        // The plan must still be readable, or the rerun that the message asks for would have
        // nothing to go on from.
        QVERIFY(ReadPlanFile(Result() + u"Book7"_s).ok());
    }

    void playlistThatCannotBeWrittenIsAFailure()
    {
        MakeBook(3);
        int files = 0; // the run's plan, three copies, then the playlist
        // Each new file starts unnamed, so the fifth such opening is the playlist's: one for the
        // plan and three for the copies come before it.
        posix::SetFaultHook([&](posix::Call call) {
            return call == posix::Call::OpenUnnamed && ++files == 5 ? ENOSPC : 0;
        });
        QCOMPARE(Run().outcome, RunSummary::SomeFailed);
        QCOMPARE(recorder_.messages.first().severity, Severity::Error);
        // All three files arrived and the run is still no success, as a book without its playlist
        // is incomplete. The message names the playlist and the reason.
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено 3 из 3 gkf-файлов.\r\nПлей лист не записан: BOOK_007.m3u (нет места "
                 u"на диске).\r\nЗапустите запись снова, чтобы повторить."_s);
        // Neither a playlist nor a temporary file stands beside the book.
        QCOMPARE(Entries(Result()), QStringList{u"Book7"_s});
    }

    void unknownFreeSpaceStops()
    {
        MakeBook(1);
        posix::SetFaultHook(
            [](posix::Call call) { return call == posix::Call::Statvfs ? EIO : 0; });
        // A copy needs room, and with the size unknown it is not tried.
        // moveWithinAFilesystemOfUnknownSizeGoesOn shows the case that does not depend on it.
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.messages.first().text,
                 u"Не удаётся определить свободное место на диске: \""_s + Result() + u"\""_s);
        QCOMPARE(recorder_.messages.first().severity, Severity::Error);
    }

    void resultFolderThatIsNoPathStops()
    {
        MakeBook(1, u"0"_s); // what a settings file without "rezult" gives
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.messages.first().text,
                 u"Не удаётся определить свободное место на диске: \"0\""_s);
        // Appending the book's name to "0" would give a relative path, and the folder would appear
        // in the current directory.
        QVERIFY(!QFileInfo::exists(u"0Book7"_s));
    }

    void highPriorityHoldsUntilTheMessageIsClosed()
    {
        MakeBook(1);
        state_.Options.HighPriority = 1;
        // 99 lies outside the range of priorities, so it would show that no message came during
        // the run.
        int duringMessage = 99;
        recorder_.onMessage = [&] { duringMessage = ::getpriority(PRIO_PROCESS, 0); };
        Run();
        // Only a privileged process may surely raise its priority, so the value is checked for
        // root alone. The check after it holds for any user and expects the tests to start at 0.
        if (::geteuid() == 0)
            QCOMPARE(duringMessage, -10);
        QCOMPARE(::getpriority(PRIO_PROCESS, 0), 0);
    }

    void staleTemporaryOfAKilledRunIsRemovedBeforeTheRoomIsMeasured()
    {
        ScratchMount small("64k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        MakeBook(2, small.path()); // 3 KiB
        QDir().mkpath(small.path() + u"Book7"_s);
        // 60 of the 64 KiB are taken. The two small files need 2 + 3 = 5 pages, 20 KiB, so the run
        // can pass the room test only if this file goes first.
        WriteBytes(small.path() + u"Book7/.tallyfold-tmp-x1Y2z3"_s, QByteArray(60 * 1024, 'p'));
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(Entries(small.path() + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
    }

    void bookFolderThatIsTheSourceFolderIsRefused_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the same path") << false;
        QTest::newRow("through a link") << true;
    }

    void bookFolderThatIsTheSourceFolderIsRefused()
    {
        QFETCH(bool, throughLink);
        MakeBook(3);
        // --result R --name Book7 R/Book7: numbering in place would overwrite
        // sources not yet read.
        const QString book = Result() + u"Book7"_s;
        if (throughLink)
            QVERIFY(QFile::link(Source(), book));
        else
            QVERIFY(QDir(Source()).rename(Source(), book));
        // Set by hand, without a new listing: the files kept their names, and only the folder's
        // path is another.
        state_.SourceDir = book + u'/';
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QCOMPARE(recorder_.calls, QStringList{u"error"_s});
        QCOMPARE(recorder_.messages.first().text,
                 u"Папка книги совпадает с исходной папкой: \""_s + book + u'"');
        QCOMPARE(Entries(book), (QStringList{u"1.mp3"_s, u"2.mp3"_s, u"3.mp3"_s}));
        // The sources' bytes are compared too, as numbering in place could spoil content while the
        // names still look right.
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(ReadBytes(book + u"/%1.mp3"_s.arg(k)), Pattern(k, k * 1024));
    }

    void roomIsMeasuredWhereTheBookFolderLeads()
    {
        ScratchMount small("64k");
        TALLYFOLD_REQUIRE_MOUNT(small);
        MakeBook(1);
        WriteBytes(Source() + u"2.mp3"_s, QByteArray(100 * 1024, 'x'));
        Relist();
        // The result folder lies on a roomy disk, but the files would land on the small mount
        // behind the link, and the message names that mount.
        QVERIFY(QFile::link(small.path(), Result() + u"Book7"_s));
        QCOMPARE(Run().outcome, RunSummary::Stopped);
        QVERIFY(recorder_.messages.first().text.startsWith(
            u"К сожалению, недостаточно места на диске: \""_s + small.path().chopped(1)));
        QCOMPARE(Entries(small.path()), QStringList());
    }

    void moveWithinAFilesystemOfUnknownSizeGoesOn()
    {
        MakeBook(2);
        state_.Options.DeleteSource = 1;
        // The free space cannot be read, as in unknownFreeSpaceStops. A rename within one
        // filesystem needs no room for the files, so here the run goes on.
        posix::SetFaultHook(
            [](posix::Call call) { return call == posix::Call::Statvfs ? EIO : 0; });
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(Entries(Result() + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
    }

    void nameThatIsNotUtf8IsCopiedAndMovedLikeAnyOther_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void nameThatIsNotUtf8IsCopiedAndMovedLikeAnyOther()
    {
        QFETCH(bool, move);
        // Makes the folders only; the three files are written by hand and listed afterwards, one
        // of them under a name that is not valid UTF-8.
        MakeBook(0);
        WriteBytes(Source() + u"01.mp3"_s, Pattern(1, 100));
        // "02 Глава.mp3" in CP1251, as a Windows archive leaves it
        WriteRawNamed(Source(), "02 \xc3\xeb\xe0\xe2\xe0.mp3", "cp1251");
        WriteBytes(Source() + u"03.mp3"_s, Pattern(3, 300));
        Relist();
        state_.Options.DeleteSource = move ? 1 : 0;
        QCOMPARE(Run().outcome, RunSummary::AllArrived);
        QCOMPARE(recorder_.messages.first().text, u"Сохранено успешно 3gkf-файлов!"_s);
        const QString book = Result() + u"Book7/"_s;
        // The raw name sorts between 01 and 03 and so becomes 0002. Its own content shows that the
        // bytes of the name were handed back to the system unchanged.
        QCOMPARE(ReadBytes(book + u"0002.gkf"_s), QByteArray("cp1251"));
        QCOMPARE(ReadBytes(book + u"0003.gkf"_s), Pattern(3, 300));
        // In the move row the folder goes only if the file with the raw name was removed as well.
        QCOMPARE(QFileInfo::exists(Source()), !move);
    }

    void failureNamesTheFileAsShown()
    {
        MakeBook(0);
        WriteRawNamed(Source(), "\xc3\xeb\xe0\xe2\xe0.mp3", "x");
        Relist();
        int publishes = 0; // the run's plan, then the copy
        posix::SetFaultHook([&](posix::Call call) {
            // The first Linkat publishes the plan and must succeed; from the second on they fail,
            // so the only copy cannot get its name.
            return call == posix::Call::Linkat && ++publishes > 1 ? EIO : 0;
        });
        QCOMPARE(Run().outcome, RunSummary::SomeFailed);
        // The message shows the CP1251 bytes C3 EB E0 E2 E0 as the letters Глава, not as an
        // escaped or broken form of the name.
        QVERIFY2(recorder_.messages.first().text.contains(u"Не удалось обработать: Глава.mp3"_s),
                 qPrintable(recorder_.messages.first().text));
    }
};

TALLYFOLD_TEST(RunBookTest)
#include "tst_RunBook.moc"
