// SPDX-License-Identifier: GPL-3.0-or-later
// Everything before a run's first file: a fresh plan or an interrupted one
// taken up, the questions, and what a declined run leaves.
#include "PlanFixtures.h"
#include "RecordingHost.h"
#include "RunFixtures.h"
#include "TestMain.h"
#include "core/RunPrepare.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

class RunPrepareTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<RunScratch> folders_;
    AppState state_;
    RecordingHost recorder_;

    Preparation Prepare()
    {
        return PrepareRun(state_, recorder_.host(), u"Book7"_s, u"4"_s, u"gkf"_s);
    }

private slots:
    void init()
    {
        folders_ = std::make_unique<RunScratch>();
        state_ = AppState();
        recorder_ = RecordingHost();
    }

    void aFreshRunIsPlannedAndItsPlanFileWritten()
    {
        folders_->Make(state_, 3);
        const Preparation prepared = Prepare();
        QVERIFY(prepared.run);
        const PreparedRun& run = *prepared.run;
        QVERIFY(!run.resumed);
        QCOMPARE(run.jobs.size(), size_t(3));
        for (const Job& job : run.jobs)
            QCOMPARE(job.state, Job::ToDo);
        QCOMPARE(ReadPlanFile(folders_->Book()).value.files, run.plan.files);
        QVERIFY(recorder_.calls.isEmpty()); // nothing asked, nothing said
    }

    // A book missing a disc is no book, with or without an earlier run.
    void aDiscThatCannotBeReadStopsTheRunBeforeAnything()
    {
        folders_->Make(state_, 2);
        state_.SourceListing.unreadable = u"CD2"_s;
        state_.SourceListing.unreadableError = EACCES;
        QVERIFY(!Prepare().run);
        QCOMPARE(recorder_.messages.size(), 1);
        QCOMPARE(recorder_.messages.first().text,
                 u"Не удаётся прочитать папку: CD2 (нет доступа)."_s);
        QVERIFY(!QFileInfo::exists(folders_->Book()));
    }

    // The folder listed is the folder the files come from: another put at
    // its name since (a link there, a folder swapped in) gives nothing.
    void aSourceFolderSwappedSinceItsListingIsRefused()
    {
        folders_->Make(state_, 2);
        state_.SourceListing =
            ListBookFiles(state_.SourceDir, state_.SourceFiles, u"*.mp3"_s).value;
        QVERIFY(QDir().rename(folders_->Source(), folders_->Folder(u"away"_s)));
        QVERIFY(QDir().mkpath(folders_->Source()));
        WriteBytes(folders_->Source() + u"1.mp3"_s, "not chosen");
        QVERIFY(!Prepare().run);
        QCOMPARE(recorder_.messages.first().text, u"Не удаётся открыть папку: "_s +
                                                      folders_->Source() +
                                                      u" (папка заменена после открытия)."_s);
        QVERIFY(!QFileInfo::exists(folders_->Book()));
    }

    // An interrupted move of five files: two arrived and their sources went,
    // the third arrived while its source waited, two never began.
    void anInterruptedRunIsTakenUpAsItStands()
    {
        folders_->Make(state_, 5);
        const PlanFile plan = NumberedPlan(folders_->Source(), 5);
        QDir().mkpath(folders_->Book());
        QVERIFY(WritePlanFile(folders_->Book(), plan).ok());
        const QByteArray planBytes = ReadBytes(PlanFilePath(folders_->Book()));
        for (int k = 1; k <= 3; ++k)
            QVERIFY(QFile::copy(folders_->Source() + u"%1.mp3"_s.arg(k),
                                folders_->Book() + u"000%1.gkf"_s.arg(k)));
        QFile::remove(folders_->Source() + u"1.mp3"_s);
        QFile::remove(folders_->Source() + u"2.mp3"_s);
        state_.Options.DeleteSource = 1;

        const Preparation prepared = Prepare();
        QVERIFY(prepared.run);
        const PreparedRun& run = *prepared.run;
        QVERIFY(run.resumed);
        QCOMPARE(recorder_.calls, QStringList{u"resume Book7 3/5?"_s});
        QList<int> states;
        QList<bool> sourcesLeft;
        for (const Job& job : run.jobs) {
            states << int(job.state);
            sourcesLeft << job.sourceLeft;
        }
        QCOMPARE(states,
                 (QList<int>{Job::InPlace, Job::InPlace, Job::InPlace, Job::ToDo, Job::ToDo}));
        QCOMPARE(sourcesLeft, (QList<bool>{false, false, true, false, false}));
        QCOMPARE(ReadBytes(PlanFilePath(folders_->Book())), planBytes); // taken up, not rewritten
    }

    // A declined question leaves the folder as it was and the book unlocked.
    void aDeclinedRunTouchesNothing()
    {
        folders_->Make(state_, 2);
        QDir().mkpath(folders_->Book());
        WriteBytes(folders_->Book() + u"0001.gkf"_s, "earlier");
        recorder_.replaceAnswer = false;
        {
            const Preparation prepared = Prepare();
            QVERIFY(!prepared.run);
            QCOMPARE(prepared.stoppedAs, RunSummary::Declined);
        }
        QCOMPARE(recorder_.calls, QStringList{u"replace Book7 (1)?"_s});
        QCOMPARE(Entries(folders_->Book()), QStringList{u"0001.gkf"_s});
        recorder_.replaceAnswer = true;
        QVERIFY(Prepare().run); // the lock went with the declined run
    }
};

TALLYFOLD_TEST(RunPrepareTest)
#include "tst_RunPrepare.moc"
