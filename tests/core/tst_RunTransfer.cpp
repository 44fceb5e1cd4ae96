// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a run copied or moved one by one: what each kind of job does,
// the events of each file and a stop between files.
#include "PlanFixtures.h"
#include "RecordingHost.h"
#include "RunFixtures.h"
#include "TestMain.h"
#include "core/BookNaming.h"
#include "core/RunTransfer.h"

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

class RunTransferTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<RunScratch> folders_;
    AppState state_;
    RecordingHost recorder_;

    PreparedRun FreshRun(int files, bool move)
    {
        folders_->Make(state_, files);
        PreparedRun run;
        run.bookFolder = folders_->Book();
        run.move = move;
        run.plan = NumberedPlan(folders_->Source(), files);
        run.jobs = FreshJobs(run.plan);
        QDir().mkpath(run.bookFolder);
        run.folders = RunScratch::Held(state_);
        StoreTargetTables(state_, PlanTargets(files, u"4"_s, u"gkf"_s));
        return run;
    }

private slots:
    void init()
    {
        folders_ = std::make_unique<RunScratch>();
        state_ = AppState();
        recorder_ = RecordingHost();
    }

    // One job of each kind; the copy of a job in place is already there.
    void eachJobDoesItsOwnPart_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("sourceLeft");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("targetThere");
        QTest::addColumn<bool>("sourceThere");
        QTest::newRow("to copy") << false << int(Job::ToDo) << false << 0 << true << true;
        QTest::newRow("to move") << true << int(Job::ToDo) << false << 0 << true << false;
        QTest::newRow("in place, a copy")
            << false << int(Job::InPlace) << false << 0 << true << true;
        QTest::newRow("in place, its source left by a move")
            << true << int(Job::InPlace) << true << 0 << true << false;
        QTest::newRow("lost") << true << int(Job::Lost) << false << ENOENT << false << true;
    }

    void eachJobDoesItsOwnPart()
    {
        QFETCH(bool, move);
        QFETCH(int, state);
        QFETCH(bool, sourceLeft);
        QFETCH(int, error);
        QFETCH(bool, targetThere);
        QFETCH(bool, sourceThere);
        PreparedRun run = FreshRun(1, move);
        Job& job = run.jobs.front();
        job.state = Job::State(state);
        job.sourceLeft = sourceLeft;
        if (job.state == Job::InPlace)
            QVERIFY(QFile::copy(folders_->Source() + u"1.mp3"_s, run.bookFolder + u"0001.gkf"_s));
        if (job.state == Job::Lost)
            job.error = ENOENT;

        QVERIFY(TransferFiles(state_, recorder_.host(), run));
        QCOMPARE(run.jobs.front().error, error);
        QCOMPARE(QFileInfo::exists(run.bookFolder + u"0001.gkf"_s), targetThere);
        QCOMPARE(QFileInfo::exists(folders_->Source() + u"1.mp3"_s), sourceThere);
        if (targetThere)
            QCOMPARE(ReadBytes(run.bookFolder + u"0001.gkf"_s), Pattern(1, 1024));
    }

    // The book folder renamed away and another put at its name (a card
    // remounted, a folder swapped for another): the newcomer gets nothing.
    void aBookFolderSwappedUnderTheRunGetsNothingOfIt()
    {
        PreparedRun run = FreshRun(2, false);
        const QString away = folders_->Result() + u"Book7.away/"_s;
        QVERIFY(QDir().rename(run.bookFolder, away));
        QVERIFY(QDir().mkpath(run.bookFolder));
        QVERIFY(TransferFiles(state_, recorder_.host(), run));
        QCOMPARE(Entries(run.bookFolder), QStringList());
#ifdef Q_OS_WIN
        // The name no longer names the folder held: each file fails.
        QCOMPARE(run.jobs[0].error, ENODEV);
        QCOMPARE(run.jobs[1].error, ENODEV);
#else
        // Reached through the folder held, wherever its name went.
        QCOMPARE(Entries(away), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
#endif
    }

    void everyFileIsToldWithItsStep()
    {
        PreparedRun run = FreshRun(3, true);
        QVERIFY(TransferFiles(state_, recorder_.host(), run));
        QCOMPARE(recorder_.calls,
                 (QStringList{u"started 3 move"_s, u"file 1 0001.gkf"_s, u"done 1: 33% 167"_s,
                              u"file 2 0002.gkf"_s, u"done 2: 67% 333"_s, u"file 3 0003.gkf"_s,
                              u"done 3: 100% 500"_s}));
        QVERIFY(recorder_.pumps >= 6); // before and after each file
    }

    // The stop is asked between files: the file in progress is finished and
    // the next one is not begun.
    void aStopIsTakenBetweenFiles()
    {
        PreparedRun run = FreshRun(3, false);
        recorder_.stopWhen = [&] { return recorder_.calls.contains(u"done 1: 33% 167"_s); };
        QVERIFY(!TransferFiles(state_, recorder_.host(), run));
        QCOMPARE(Entries(run.bookFolder), QStringList{u"0001.gkf"_s});
        QCOMPARE(run.jobs[0].error, 0);
        QCOMPARE(run.jobs[1].error, -1);
        QCOMPARE(recorder_.calls.last(), u"file 2 0002.gkf"_s);
    }
};

TALLYFOLD_TEST(RunTransferTest)
#include "tst_RunTransfer.moc"
