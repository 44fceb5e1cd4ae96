// SPDX-License-Identifier: GPL-3.0-or-later
// The plan a run keeps in the book folder: any name survives it, and
// anything else is no plan.
#include "TestMain.h"
#include "core/PlanFile.h"
#include "services/names/FileNames.h"

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Checks the text form of a plan in both directions: PlanFileBytes() writes it and ParsePlanFile()
// reads it. The form is a header line, a source line, an optional retag line and then one line a
// file with target, two stamp numbers and source, parted by tabs. Names are escaped so that a tab
// or line break in them cannot break this layout, and bytes that stray from it give EINVAL.
class PlanFileTest : public QObject
{
    Q_OBJECT
private slots:
    void namesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("plain") << u"01.mp3"_s;
        QTest::newRow("Cyrillic with spaces") << u"Глава 1.mp3"_s;
        // The tab and the line break would split the line if written raw. The percent sign must be
        // escaped too, or "%41" would come back as "A".
        QTest::newRow("tab, line break and percent") << u"a\tb\nc%41.mp3"_s;
        QTest::newRow("CP1251 bytes from an archive")
            << FileNameFromBytes("\xc3\xeb\xe0\xe2\xe0.mp3");
        QTest::newRow("in a disc folder") << u"CD1/01.mp3"_s;
    }

    void namesSurviveTheRoundTrip()
    {
        QFETCH(QString, source);
        // The long stamp number is beyond what a double holds exactly, so it must be read as an
        // integer. The second file tries the other end: size 0 and a negative number.
        const PlanFile plan{u"/home/u/Загрузки/Сказки/"_s,
                            {{u"0001.gkf"_s, source, {123, 1700000000123456789}},
                             {u"0002.кнг"_s, u"x.mp3"_s, {0, -5}}}};
        const QByteArray bytes = PlanFileBytes(plan);
        // Header, source folder and two files make four; no retag line is written, as the plan
        // does not set it.
        QCOMPARE(bytes.count('\n'), 4); // one line a file, whatever the names hold
        const Result<PlanFile> read = ParsePlanFile(bytes);
        QVERIFY(read.ok());
        QCOMPARE(read.value.sourceDir, plan.sourceDir);
        QCOMPARE(read.value.files.size(), 2);
        QCOMPARE(read.value.files[0].source, source);
        QCOMPARE(read.value.files[0].target, u"0001.gkf"_s);
        QCOMPARE(read.value.files[0].stamp, (FileStamp{123, 1700000000123456789}));
        QCOMPARE(read.value.files[1].target, u"0002.кнг"_s);
        QCOMPARE(read.value.files[1].stamp, (FileStamp{0, -5}));
    }

    // Whether a run retags is kept by a line of its own, only when it does:
    // a plan of an earlier version reads as it did.
    void theRetagLineIsKeptAndOnlyWhenSet_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("retag");
        QTest::newRow("an earlier version's plan")
            << QByteArray("tallyfold plan 1\nsource /a/\n0001.gkf\t12\t34\t1.mp3\n") << false;
        QTest::newRow("retagging")
            << QByteArray("tallyfold plan 1\nsource /a/\nretag\n0001.gkf\t12\t34\t1.mp3\n") << true;
    }

    void theRetagLineIsKeptAndOnlyWhenSet()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, retag);
        const Result<PlanFile> read = ParsePlanFile(bytes);
        QVERIFY(read.ok());
        QCOMPARE(read.value.retag, retag);
        QCOMPARE(read.value.files.size(), 1);
        QCOMPARE(read.value.files[0].source, u"1.mp3"_s);
        // Writing what was read must give the same bytes, so neither form gains or loses the retag
        // line.
        QCOMPARE(PlanFileBytes(read.value), bytes);
    }

    void bytesThatAreNoPlan_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another header") << QByteArray("tallyfold plan 2\nsource /a/\n");
        // The last line has no line break, the sign of a write that was cut off; the good line
        // before it does not save the plan.
        QTest::newRow("cut in a line")
            << QByteArray("tallyfold plan 1\nsource /a/\n0001.gkf\t12\t34\t1.mp3\n0002.g");
        QTest::newRow("a size that is no number")
            << QByteArray("tallyfold plan 1\nsource /a/\n0001.gkf\tx\t34\t1.mp3\n");
        QTest::newRow("three fields")
            << QByteArray("tallyfold plan 1\nsource /a/\n0001.gkf\t1\t2\n");
        // The retag line is matched whole, and this one is no file line either.
        QTest::newRow("retag, spelt otherwise")
            << QByteArray("tallyfold plan 1\nsource /a/\nretag yes\n0001.gkf\t12\t34\t1.mp3\n");
        // The line has one place, between the source folder and the first file.
        QTest::newRow("retag after the files")
            << QByteArray("tallyfold plan 1\nsource /a/\n0001.gkf\t12\t34\t1.mp3\nretag\n");
        QTest::newRow("retag twice")
            << QByteArray("tallyfold plan 1\nsource /a/\nretag\nretag\n0001.gkf\t12\t34\t1.mp3\n");
    }

    void bytesThatAreNoPlan()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ParsePlanFile(bytes).error, EINVAL);
    }
};

TALLYFOLD_TEST(PlanFileTest)
#include "tst_PlanFile.moc"
