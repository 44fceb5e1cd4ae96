// SPDX-License-Identifier: GPL-3.0-or-later
// F2's viewer: the order as a list, the help viewer's keys, and the choice
// of the tags' order.
#include "ModalDriver.h"
#include "TestMain.h"
#include "core/BookOrder.h"
#include "windows/Appearance.h"
#include "windows/FRMH.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Opens the order viewer through VEXOrder and plays the user in it. Each test builds a book in
// memory with Listed, hands When a callback for the window's title, and only then calls VEXOrder,
// which returns once the callback has closed the viewer with Esc. The callback stores what it sees
// in locals captured by reference; the checks come after the return, together with those on the
// state that VEXOrder was given. The helpers find the viewer's controls by object name.
QListView* List(QWidget* viewer)
{
    return viewer->findChild<QListView*>(u"Ordert"_s);
}

QCheckBox* TagsCheck(QWidget* viewer)
{
    return viewer->findChild<QCheckBox*>(u"TagsCheck"_s);
}

QString Notes(QWidget* viewer)
{
    return viewer->findChild<QLabel*>(u"Notel"_s)->text();
}

QString Row(QWidget* viewer, int row)
{
    return List(viewer)->model()->index(row, 0).data().toString();
}

TrackTags Tagged(int disc, int track)
{
    TrackTags tags;
    tags.Disc = disc;
    tags.Track = track;
    return tags;
}

// count files "k.mp3" tagged disc 1, tracks given (as many as files; 0:
// none), listed as Open lists them.
AppState Listed(const QList<int>& tracks)
{
    AppState state;
    for (int k = 1; k <= tracks.size(); ++k) {
        // File names count from 1 and the tracks from index 0: Listed({2, 3, 1}) gives 1.mp3 track
        // 2, 2.mp3 track 3 and 3.mp3 track 1.
        state.SourceFiles.append(QString::number(k) + u".mp3"_s);
        state.SourceTags.append(Tagged(1, tracks.at(k - 1)));
    }
    // The list ends with an empty name that FileCount leaves out: three tracks make four entries
    // and a FileCount of 3.
    state.SourceFiles.append(QString());
    state.FileCount = std::int32_t(tracks.size());
    return state;
}

// The strongest contrast between the caption's pixels and the box's own
// background (its right edge, past the caption), as drawn.
double CaptionContrast(QCheckBox* box)
{
    const QImage drawn = box->grab().toImage();
    QStyleOptionButton option;
    option.initFrom(box);
    // Clipped to the picture, so that the loops below ask for no pixel outside it.
    const QRect caption =
        box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box) & drawn.rect();
    const QColor behind = drawn.pixelColor(drawn.width() - 2, drawn.height() / 2);
    // 1.0 is the ratio of two equal colours, the lowest there is. The maximum is taken because
    // smoothed glyph edges blend into the background and only the strokes' cores show the text
    // colour.
    double strongest = 1.0;
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x)
            strongest = std::max(strongest, ContrastRatio(drawn.pixelColor(x, y), behind));
    }
    return strongest;
}

} // namespace

class OrderViewerTest : public QObject
{
    Q_OBJECT
private:
    OwnerFixture fixture_;

private slots:
    // Qt Test calls init and cleanup around each test function and each data row.
    void init() { fixture_.SetUp(); }
    void cleanup() { fixture_.TearDown(); }

    // The help viewer's keys on the list: Ctrl+C copies the whole order with
    // its notes, Ctrl+End and Ctrl+Home scroll, Esc closes.
    void theHelpViewersKeys()
    {
        // 300 rows are meant to overflow the view, which the check of maximum > 0 confirms; a list
        // that fits would leave the scrolling keys untested.
        AppState state = Listed(QList<int>(300, 0));
        state.SourceTags[0] = Tagged(1, 2); // tagged, not enough for an order
        QString copied;
        int maximum = 0, atEnd = -1, atStart = -1;
        bool menu = false;
        When(u"Порядок файлов"_s, AlwaysReady, [&](QWidget* viewer) {
            // Known text goes in first, so that a Ctrl+C that copies nothing is not hidden by
            // earlier clipboard contents.
            QApplication::clipboard()->setText(u"old"_s);
            QTest::keyClick(List(viewer), Qt::Key_C, Qt::ControlModifier);
            copied = QApplication::clipboard()->text();
            QScrollBar* bar = List(viewer)->verticalScrollBar();
            maximum = bar->maximum();
            QTest::keyClick(List(viewer), Qt::Key_End, Qt::ControlModifier);
            atEnd = bar->value();
            QTest::keyClick(List(viewer), Qt::Key_Home, Qt::ControlModifier);
            atStart = bar->value();
            QTest::keyClick(List(viewer), Qt::Key_Menu);
            // The key press returns with the menu still open, so its visibility has to be read
            // before close() hides it.
            menu = viewer->findChild<QMenu*>(u"MnuCont"_s)->isVisible();
            viewer->findChild<QMenu*>(u"MnuCont"_s)->close();
            QTest::keyClick(List(viewer), Qt::Key_Escape);
        });
        VEXOrder(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        QCOMPARE(copied, BookOrderText(state, u"Book7"_s, u"4"_s, u"gkf"_s));
        // The comparison above would still hold if BookOrderText lost its notes, so their wording
        // is checked as well: 2.mp3 is the first file without a track, and Book7 gives BOOK_007.
        QVERIFY(copied.contains(u"\n\nПорядок по тегам недоступен: у файла 2.mp3 нет номера "_s
                                u"дорожки.\nПлей лист: BOOK_007.m3u"_s));
        QVERIFY(maximum > 0);
        QCOMPARE(atEnd, maximum);
        QCOMPARE(atStart, 0);
        QVERIFY(menu);
        // The window system hands activation back with a delay, so this waits for it instead of
        // checking once.
        QTRY_COMPARE(QApplication::activeWindow(), fixture_.owner());
    }

    // The check box puts the book in its tags' order for Start, and back.
    void theTagsOrderIsChosenHere()
    {
        AppState state = Listed({2, 3, 1});
        QString before, chosen, notesBefore, notesChosen, back;
        std::int16_t flag = -1;
        When(u"Порядок файлов"_s, AlwaysReady, [&](QWidget* viewer) {
            before = Row(viewer, 0);
            notesBefore = Notes(viewer);
            TagsCheck(viewer)->click();
            chosen = Row(viewer, 0);
            notesChosen = Notes(viewer);
            // Read while the viewer is open: the click itself must set the flag, not the closing.
            flag = state.Options.TagOrder;
            TagsCheck(viewer)->click();
            back = Row(viewer, 0);
            // A third click leaves the box checked, so that the last check shows Esc keeping the
            // choice.
            TagsCheck(viewer)->click();
            QTest::keyClick(List(viewer), Qt::Key_Escape);
        });
        VEXOrder(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        QCOMPARE(before, u"0001.gkf  ←  1.mp3   [1 · 02]"_s);
        QCOMPARE(notesBefore, u"Порядок по тегам отличается: 0001.gkf (диск 1, дорожка 2), "_s
                              u"0002.gkf (диск 1, дорожка 3), 0003.gkf (диск 1, дорожка 1)"_s);
        // Track 1 belongs to 3.mp3, so that file comes first and takes the number 0001.
        QCOMPARE(chosen, u"0001.gkf  ←  3.mp3   [1 · 01]"_s);
        QCOMPARE(notesChosen, QString());
        QCOMPARE(flag, std::int16_t(1));
        QCOMPARE(back, before);
        QCOMPARE(state.Options.TagOrder, std::int16_t(1)); // kept for Start
    }

    // The choices' captions stand out from what is drawn behind them.
    void theCheckBoxesCanBeRead()
    {
        AppState state = Listed({1, 2});
        double tags = 0, retag = 0;
        When(u"Порядок файлов"_s, AlwaysReady, [&](QWidget* viewer) {
            tags = CaptionContrast(TagsCheck(viewer));
            retag = CaptionContrast(viewer->findChild<QCheckBox*>(u"RetagCheck"_s));
            QTest::keyClick(List(viewer), Qt::Key_Escape);
        });
        VEXOrder(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        // 4.5 is the WCAG minimum contrast for text of normal size.
        QVERIFY2(tags >= 4.5, qPrintable(QString::number(tags)));
        QVERIFY2(retag >= 4.5, qPrintable(QString::number(retag)));
    }

    // Tags that give no order: the choice is not offered, and why is said.
    void anUnavailableTagOrderIsNotOffered_data()
    {
        QTest::addColumn<QList<int>>("tracks");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a track missing")
            << QList<int>{1, 0, 3}
            << u"Порядок по тегам недоступен: у файла 2.mp3 нет номера дорожки."_s;
        QTest::newRow("a track twice") << QList<int>{1, 2, 2}
                                       << u"Порядок по тегам недоступен: у файлов 2.mp3 и 3.mp3 "_s
                                          u"одни и те же диск и дорожка (диск 1, дорожка 2)."_s;
        QTest::newRow("no tags") << QList<int>{0, 0, 0}
                                 << u"Порядок по тегам недоступен: у файлов нет номеров дорожек."_s;
    }

    void anUnavailableTagOrderIsNotOffered()
    {
        QFETCH(QList<int>, tracks);
        QFETCH(QString, reason);
        AppState state = Listed(tracks);
        // Listed sets disc 1 on each file; this row replaces the tags with default-built ones.
        if (tracks == QList<int>{0, 0, 0})
            state.SourceTags = QVector<TrackTags>(3);
        // Starts as true, so that the test fails if the callback never runs.
        bool offered = true;
        QString notes, tip;
        When(u"Порядок файлов"_s, AlwaysReady, [&](QWidget* viewer) {
            offered = TagsCheck(viewer)->isEnabled();
            notes = Notes(viewer);
            tip = TagsCheck(viewer)->toolTip();
            TagsCheck(viewer)->click(); // disabled: nothing
            QTest::keyClick(List(viewer), Qt::Key_Escape);
        });
        VEXOrder(state, u"Book7"_s, u"4"_s, u"gkf"_s);
        QVERIFY(!offered);
        QCOMPARE(notes, reason);
        QCOMPARE(tip, reason);
        QCOMPARE(state.Options.TagOrder, std::int16_t(0));
    }
};

TALLYFOLD_TEST(OrderViewerTest)
#include "tst_OrderViewer.moc"
