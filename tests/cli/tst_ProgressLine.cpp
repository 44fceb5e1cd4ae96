// SPDX-License-Identifier: GPL-3.0-or-later
// The CLI's progress line: its text, and a redraw that leaves nothing of a
// longer line before, with or without escape sequences.
#include "TestMain.h"
#include "cli/ProgressLine.h"

using namespace Qt::StringLiterals;
using namespace tallyfold::cli;

class ProgressLineTest : public QObject
{
    Q_OBJECT
private slots:
    void theLineShowsBarPercentNumberAndTarget_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("line");
        QTest::newRow("before the first file is done")
            << -1 << 1 << u"[                              ]      1/3 0001.gkf"_s;
        QTest::newRow("a third") << 33 << 2
                                 << u"[#########                     ]  33% 2/3 0002.gkf"_s;
        QTest::newRow("all") << 100 << 3 << u"[##############################] 100% 3/3 0003.gkf"_s;
    }

    void theLineShowsBarPercentNumberAndTarget()
    {
        QFETCH(int, percent);
        QFETCH(int, number);
        QFETCH(QString, line);
        QCOMPARE(ProgressText(percent, number, 3, u"000%1.gkf"_s.arg(number)), line);
    }

    // A shorter line after a longer one (a shorter name) clears its end: by
    // "\x1b[K", or where the terminal takes no escapes (TERM=dumb) by spaces.
    void aShorterLineClearsTheEndOfALongerOne_data()
    {
        QTest::addColumn<bool>("escapes");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("escapes") << true << u"\rlonger line\x1b[K"_s << u"\rshort\x1b[K"_s;
        QTest::newRow("TERM=dumb") << false << u"\rlonger line"_s << u"\rshort      "_s;
    }

    void aShorterLineClearsTheEndOfALongerOne()
    {
        QFETCH(bool, escapes);
        QFETCH(QString, first);
        QFETCH(QString, second);
        ProgressLine line(escapes);
        QCOMPARE(line.Redraw(u"longer line"_s), first);
        QCOMPARE(line.Redraw(u"short"_s), second);
        QCOMPARE(line.End(), u"\n"_s);
        QCOMPARE(line.End(), QString()); // no line open
        QCOMPARE(line.Redraw(u"next"_s), escapes ? u"\rnext\x1b[K"_s : u"\rnext"_s);
    }
};

TALLYFOLD_TEST(ProgressLineTest)
#include "tst_ProgressLine.moc"
