// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: closing, the pop-up menu and copying the whole text.
#include "ModalDriver.h"
#include "TestMain.h"
#include "windows/FRMH.h"

#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

QPlainTextEdit* Text(QWidget* viewer)
{
    // The lookup goes by object name and type, and findChild returns null when either differs, so
    // renaming the control breaks the tests that use this helper.
    return viewer->findChild<QPlainTextEdit*>(u"Helpt"_s);
}

QMenu* Menu(QWidget* viewer)
{
    return viewer->findChild<QMenu*>(u"MnuCont"_s);
}

} // namespace

// Each test arms a callback with When before it calls VEXH, because VEXH does not return until the
// viewer has closed. The callback drives the viewer, stores what it sees in locals of the test and
// ends by closing it; the checks follow once VEXH is back. The title given to When must equal the
// one given to VEXH.
class HelpViewerTest : public QObject
{
    Q_OBJECT
private:
    OwnerFixture fixture_;

private slots:
    void init() { fixture_.SetUp(); }
    // Qt Test runs cleanup after a failed check too, so a test that returns early still has its
    // fixture taken down.
    void cleanup() { fixture_.TearDown(); }

    void escapeClosesAndTheOwnerGetsTheFocus()
    {
        bool ownerDisabled = false;
        When(u"Помощь"_s, AlwaysReady, [&](QWidget* viewer) {
            // Has to be read while the viewer is open, since this is the state that the modal wait
            // imposes on the owner.
            ownerDisabled = !fixture_.owner()->isEnabled();
            QTest::keyClick(Text(viewer), Qt::Key_Escape);
        });
        VEXH(u"Текст помощи"_s, u"Помощь"_s);
        QVERIFY(ownerDisabled);
        // The window system may hand the activation back with a delay, so this check polls instead
        // of comparing once.
        QTRY_COMPARE(QApplication::activeWindow(), fixture_.owner());
    }

    void copyTakesTheWholeTextNotTheSelection()
    {
        const QString text = u"Первая строка\r\nВторая строка"_s;
        When(u"Помощь"_s, AlwaysReady, [&](QWidget* viewer) {
            QPlainTextEdit* edit = Text(viewer);
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(0);
            cursor.setPosition(6, QTextCursor::KeepAnchor); // only "Первая"
            edit->setTextCursor(cursor);
            // A known old value shows that the key really wrote to the clipboard.
            QApplication::clipboard()->setText(u"old"_s);
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        VEXH(text, u"Помощь"_s);
        // The text went in with \r\n and comes out with \n. Copying the selection would have given
        // just the first six characters.
        QCOMPARE(QApplication::clipboard()->text(), u"Первая строка\nВторая строка"_s);
    }

    void applicationsKeyOpensTheMenuUnlessAModifierIsHeld()
    {
        // Both flags start at the value that fails the checks below, so a callback that did not
        // run cannot pass.
        bool withShift = true;
        bool plain = false;
        QPoint menuAt;
        When(u"Помощь"_s, AlwaysReady, [&](QWidget* viewer) {
            // The Shift press goes first, while the menu is still closed; in the other order an
            // open menu would hide the difference.
            QTest::keyClick(Text(viewer), Qt::Key_Menu, Qt::ShiftModifier);
            withShift = Menu(viewer)->isVisible();
            QTest::keyClick(Text(viewer), Qt::Key_Menu);
            plain = Menu(viewer)->isVisible();
            // Converted to the viewer's own coordinates, so the result does not depend on where
            // the window was placed.
            menuAt = viewer->mapFromGlobal(Menu(viewer)->pos());
            Menu(viewer)->close();
            viewer->findChild<QPushButton*>(u"ButtOK"_s)->click();
        });
        VEXH(u"x"_s, u"Помощь"_s);
        QVERIFY(!withShift);
        QVERIFY(plain);
        QCOMPARE(menuAt, FRMH::kMenuPoint);
    }

    void longTextWrapsAndScrollsVertically()
    {
        QString text;
        // The 60 copies form one paragraph without a line break, so just wrapping can make it tall
        // enough to scroll.
        for (int i = 0; i < 60; ++i)
            text += u"Строка справки, которая длиннее ширины окна и потому переносится. "_s;
        bool vertical = false;
        bool horizontal = true;
        When(u"Помощь"_s, AlwaysReady, [&](QWidget* viewer) {
            vertical = Text(viewer)->verticalScrollBar()->maximum() > 0;
            horizontal = Text(viewer)->horizontalScrollBar()->isVisible();
            viewer->close(); // a window-manager close ends the wait too
        });
        VEXH(text, u"Помощь"_s);
        QVERIFY(vertical);
        QVERIFY(!horizontal);
    }

    void ctrlHomeAndCtrlEndGoToTheStartAndTheEnd()
    {
        QString text;
        for (int i = 0; i < 200; ++i)
            text += u"Строка %1\r\n"_s.arg(i);
        int atEnd = -1;
        int atStart = -1;
        int maximum = 0;
        When(u"Порядок файлов"_s, AlwaysReady, [&](QWidget* viewer) {
            QScrollBar* bar = Text(viewer)->verticalScrollBar();
            maximum = bar->maximum();
            // End goes before Home, so that reaching 0 needs a real move back from the bottom.
            QTest::keyClick(Text(viewer), Qt::Key_End, Qt::ControlModifier);
            atEnd = bar->value();
            QTest::keyClick(Text(viewer), Qt::Key_Home, Qt::ControlModifier);
            atStart = bar->value();
            QTest::keyClick(viewer, Qt::Key_Escape);
        });
        VEXH(text, u"Порядок файлов"_s);
        // Without a scroll range, both positions would be 0 and the two comparisons below would
        // prove nothing.
        QVERIFY(maximum > 0);
        QCOMPARE(atEnd, maximum);
        QCOMPARE(atStart, 0);
    }
};

TALLYFOLD_TEST(HelpViewerTest)
#include "tst_HelpViewer.moc"
