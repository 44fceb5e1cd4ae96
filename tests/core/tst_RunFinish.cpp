// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a run: the emptied folders, the playlist, the plan file and the
// message that ends it.
#include "PlanFixtures.h"
#include "RecordingHost.h"
#include "RunFixtures.h"
#include "TestMain.h"
#include "core/BookNaming.h"
#include "core/RunFinish.h"
#include "services/platform/FailureReason.h"
#include "services/platform/PosixCalls.h"

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// The tests build a run as it stands once its copying is over, end it with FinishRun or
// EndInterrupted, and check what is left on disk, what the summary counts and what the host was
// told. TransferredRun makes that state in the scratch folders, and init renews folders, state and
// recorder so that no test sees another's leftovers. Errors enter in two ways: as numbers set in
// the jobs, or through a fault hook that gives one kind of POSIX call an error. The hook outlives
// the test object's fields, so it has to be set after the fixture is built and cleared afterwards.
class RunFinishTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<RunScratch> folders_;
    AppState state_;
    RecordingHost recorder_;

    // A run of n files whose copies arrived (or, for the numbers in failed,
    // did not), with its plan file in the book folder.
    PreparedRun TransferredRun(int files, const QList<int>& failed = {})
    {
        folders_->Make(state_, files);
        PreparedRun run;
        run.bookFolder = folders_->Book();
        run.plan = NumberedPlan(folders_->Source(), files);
        run.jobs = FreshJobs(run.plan);
        run.shape = {4, u"gkf"_s};
        QDir().mkpath(run.bookFolder);
        run.folders = RunScratch::Held(state_);
        for (int k = 1; k <= files; ++k) {
            // Files count from 1 and jobs from 0, so file 2 is jobs[1].
            Job& job = run.jobs[size_t(k - 1)];
            // Zero marks a copy that arrived and an errno one that failed: with failed = {2},
            // jobs[1] gets EACCES and no target file is written for it.
            job.error = failed.contains(k) ? EACCES : 0;
            if (job.error == 0)
                WriteBytes(run.bookFolder + job.planned.target, Pattern(k, k * 1024));
        }
        // QVERIFY returns without a value when it fails, which a function returning PreparedRun
        // can't do; the lambda gives it a void body. A failure here leaves only the lambda, so the
        // caller still gets its run.
        [&] { QVERIFY(WritePlanFile(run.bookFolder, run.plan).ok()); }();
        return run;
    }

private slots:
    void init()
    {
        folders_ = std::make_unique<RunScratch>();
        state_ = AppState();
        recorder_ = RecordingHost();
    }

    // Runs even when a failed check leaves a test early, before its own reset. The hooks hold
    // references to that test's locals and must not outlive it.
    void cleanup() { posix::SetFaultHook({}); }

    // A rerun can write a playlist that failed only while the plan file is there.
    void thePlanFileGoesOnlyWithItsPlaylist_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("playlistError");
        QTest::addColumn<bool>("planLeft");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        const int write = int(posix::Call::Write);
        // With an error of 0 the hook lets the write through, so this row is the plain success.
        QTest::newRow("playlist written") << write << 0 << false << int(RunSummary::AllArrived)
                                          << u"Сохранено успешно 3gkf-файлов!"_s;
        // All three files arrived, yet the outcome is SomeFailed: the playlist alone decides it.
        QTest::newRow("playlist not written")
            << write << ENOSPC << true << int(RunSummary::SomeFailed)
            << u"Сохранено 3 из 3 gkf-файлов.\r\nПлей лист не записан: BOOK_007.m3u (нет места "
               u"на диске).\r\nЗапустите запись снова, чтобы повторить."_s;
        // Here the writing itself works and only the sync fails, and still no playlist may stand
        // under its final name.
        QTest::newRow("playlist not synced")
            << int(posix::Call::Fsync) << EIO << true << int(RunSummary::SomeFailed)
            << u"Сохранено 3 из 3 gkf-файлов.\r\nПлей лист не записан: BOOK_007.m3u (ошибка "
               u"ввода-вывода).\r\nЗапустите запись снова, чтобы повторить."_s;
    }

    void thePlanFileGoesOnlyWithItsPlaylist()
    {
        QFETCH(int, call);
        QFETCH(int, playlistError);
        QFETCH(bool, planLeft);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        PreparedRun run = TransferredRun(3);
        // Set only now, because TransferredRun has to write its plan file without the error.
        posix::SetFaultHook(
            [&](posix::Call made) { return made == posix::Call(call) ? playlistError : 0; });
        const RunSummary summary = FinishRun(state_, recorder_.host(), run, u"Book7"_s);
        posix::SetFaultHook({});
        QCOMPARE(int(summary.outcome), outcome);
        QCOMPARE(summary.arrived, 3);
        QCOMPARE(QFileInfo::exists(PlanFilePath(run.bookFolder)), planLeft);
        // Exactly one of the two files is there at the end: the plan file or the playlist.
        QCOMPARE(QFileInfo::exists(folders_->Result() + u"BOOK_007.m3u"_s), !planLeft);
        QCOMPARE(recorder_.calls,
                 (QStringList{u"playlist"_s, playlistError == 0 ? u"information"_s : u"error"_s}));
        QCOMPARE(recorder_.messages.first().text, message);
    }

    void aPlaylistListsOnlyWhatArrived()
    {
        PreparedRun run = TransferredRun(3, {2});
        const RunSummary summary = FinishRun(state_, recorder_.host(), run, u"Book7"_s);
        QCOMPARE(summary.outcome, RunSummary::SomeFailed);
        QCOMPARE(summary.failed, 1);
        // The numbers keep their gap, 0001 then 0003, and the paths start from the folder that
        // holds the playlist, with backslashes and CRLF line ends.
        QCOMPARE(ReadBytes(folders_->Result() + u"BOOK_007.m3u"_s),
                 QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0003.gkf\r\n"));
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено 2 из 3 gkf-файлов.\r\nНе удалось обработать: 2.mp3 (нет доступа).\r\n"
                 u"Запустите запись снова, чтобы повторить."_s);
        QVERIFY(QFileInfo::exists(PlanFilePath(run.bookFolder))); // for the rerun
    }

    void aMoveLeavesOnlyFoldersThatHoldMore_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("coverInCd2");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("copy") << false << false << QStringList{u"CD1"_s, u"CD2"_s};
        // An empty list stands for a source folder that is gone itself, not just emptied.
        QTest::newRow("move") << true << false << QStringList();
        QTest::newRow("move, a cover kept") << true << true << QStringList{u"CD2"_s};
    }

    void aMoveLeavesOnlyFoldersThatHoldMore()
    {
        QFETCH(bool, move);
        QFETCH(bool, coverInCd2);
        QFETCH(QStringList, left);
        PreparedRun run = TransferredRun(1);
        run.move = move;
        run.discs = {u"CD1"_s, u"CD2"_s};
        // Done in the copy row too, so that the expected lists need to name only disc folders.
        QFile::remove(folders_->Source() + u"1.mp3"_s);
        for (const QString& disc : run.discs)
            QDir().mkpath(folders_->Source() + disc);
        if (coverInCd2)
            WriteBytes(folders_->Source() + u"CD2/cover.jpg"_s, "jpg");
        FinishRun(state_, recorder_.host(), run, u"Book7"_s);
        // The source folder stays after a copy, or when a disc folder in it stays: the cover keeps
        // CD2 and so its parent, while the empty CD1 goes.
        QCOMPARE(QFileInfo::exists(folders_->Source()), !left.isEmpty() || !move);
        QCOMPARE(Entries(folders_->Source()), left);
    }

    // Success is said only when nothing of the run is left behind: a folder
    // or the plan file that could not go is named with its reason.
    void whatCouldNotBeRemovedIsNamed_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("planLeft");
        QTest::newRow("the emptied source folder") << int(posix::Call::Rmdir) << EACCES << false;
        QTest::newRow("the plan file") << int(posix::Call::Unlink) << EIO << true;
    }

    void whatCouldNotBeRemovedIsNamed()
    {
        QFETCH(int, call);
        QFETCH(int, error);
        QFETCH(bool, planLeft);
        PreparedRun run = TransferredRun(2);
        run.move = true;
        // The sources go before the hook is set, as a finished move would leave them; otherwise
        // the folder would not be empty and the failing Unlink row would hit them too.
        for (int k = 1; k <= 2; ++k)
            QFile::remove(folders_->Source() + u"%1.mp3"_s.arg(k));
        posix::SetFaultHook([&](posix::Call made) { return int(made) == call ? error : 0; });
        const RunSummary summary = FinishRun(state_, recorder_.host(), run, u"Book7"_s);
        posix::SetFaultHook({});
        QCOMPARE(summary.outcome, RunSummary::SomeFailed);
        // Each row expects one path in the message: the other removal has to succeed.
        const QString left = planLeft ? PlanFilePath(run.bookFolder) : folders_->Source();
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено 2 из 2 gkf-файлов.\r\nНе удалено: "_s + left + u" ("_s +
                     FailureReason(error) + u")."_s);
        QCOMPARE(QFileInfo::exists(PlanFilePath(run.bookFolder)), planLeft);
    }

    void anInterruptedRunKeepsItsPlanFileAndWritesNothing()
    {
        PreparedRun run = TransferredRun(3);
        run.jobs[2].error = -1; // never started
        // TransferredRun wrote this copy as arrived; a file that never started has none.
        QFile::remove(run.bookFolder + u"0003.gkf"_s);
        const RunSummary summary = EndInterrupted(recorder_.host(), run);
        QCOMPARE(summary.outcome, RunSummary::Interrupted);
        QCOMPARE(summary.arrived, 2);
        // A job that never started counts as failed, so 2 and 1 add up to the 3 files of the run.
        QCOMPARE(summary.failed, 1);
        QCOMPARE(recorder_.messages.first().text,
                 u"Сохранено 2 из 3 gkf-файлов.\r\nЗапись книги остановлена. Нажмите Старт, чтобы "
                 u"продолжить."_s);
        QCOMPARE(recorder_.messages.first().severity, Severity::Stopped);
        QVERIFY(QFileInfo::exists(PlanFilePath(run.bookFolder)));
        QCOMPARE(Entries(folders_->Result()), QStringList{u"Book7"_s}); // no playlist
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file, and
// it needs the full class before it.
TALLYFOLD_TEST(RunFinishTest)
#include "tst_RunFinish.moc"
