// SPDX-License-Identifier: GPL-3.0-or-later
// The input box: proposed text, refusal of an empty OK, Cancel and Esc.
#include "ModalDriver.h"
#include "TestMain.h"
#include "windows/VEXIn.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Shared by Ask and by the When calls, which find the box by this title; the two must stay equal.
const QString kTitle = u"Создать новую папку"_s;

// Blocks until the box is closed and returns its result, so a test arms its callback before
// calling this.
QString Ask()
{
    return InBox(u"Введите имя папки:"_s, kTitle, u"Новая папка"_s, 0, 0);
}

QLineEdit* Field(QWidget* box)
{
    return box->findChild<QLineEdit*>(u"InText"_s);
}

} // namespace

class InputBoxTest : public QObject
{
    Q_OBJECT
private:
    OwnerFixture fixture_;

private slots:
    void init() { fixture_.SetUp(); }
    void cleanup() { fixture_.TearDown(); }

    void enterKeepsTheProposedTextWhichIsSelected()
    {
        QString selected;
        QPoint centreOffset;
        When(kTitle, AlwaysReady, [&](QWidget* box) {
            // Lets the event loop run, so that pending focus and placement events are handled
            // before the selection and the position are read.
            QTest::qWait(10);
            selected = Field(box)->selectedText();
            centreOffset =
                box->frameGeometry().center() - fixture_.owner()->frameGeometry().center();
            QTest::keyClick(Field(box), Qt::Key_Return);
        });
        // Ask runs the box inside this comparison, so the checks on selected and centreOffset have
        // to come after it.
        QCOMPARE(Ask(), u"Новая папка"_s);
        QCOMPARE(selected, u"Новая папка"_s);
        // The limit is on |x| + |y|: an offset of (2, -2) gives 4 and passes, (3, 2) gives 5 and
        // fails.
        QVERIFY2(centreOffset.manhattanLength() <= 4,
                 qPrintable(u"off centre by %1, %2"_s.arg(centreOffset.x()).arg(centreOffset.y())));
    }

    void typingReplacesTheProposal()
    {
        When(kTitle, AlwaysReady, [](QWidget* box) {
            QTest::qWait(10);
            // The keys go in without clearing the field first; if the proposal were not selected,
            // its text would remain in the answer.
            QTest::keyClicks(Field(box), u"Audio"_s);
            QTest::keyClick(Field(box), Qt::Key_Return);
        });
        QCOMPARE(Ask(), u"Audio"_s);
    }

    void emptyOkIsRefusedAndBlanksAreKept()
    {
        bool stayedOpen = false;
        When(kTitle, AlwaysReady, [&](QWidget* box) {
            Field(box)->clear();
            box->findChild<QPushButton*>(u"Buttok"_s)->click();
            // Gives a wrongly accepted OK time to close the box before its state is read.
            QTest::qWait(10);
            stayedOpen = box->isVisible() && Field(box)->hasFocus();
            // Two blanks are not an empty text: the same OK path now accepts them, and they come
            // back untrimmed.
            QTest::keyClicks(Field(box), u"  "_s);
            QTest::keyClick(Field(box), Qt::Key_Return);
        });
        QCOMPARE(Ask(), u"  "_s);
        QVERIFY(stayedOpen);
    }

    void cancelEscapeAndCloseGiveEmpty_data()
    {
        // Selects the way out in the test below: 0 is the Esc key, 1 the Cancel button, and the
        // remaining value closes the window itself.
        QTest::addColumn<int>("how");
        QTest::newRow("Esc") << 0;
        QTest::newRow("Cancel") << 1;
        QTest::newRow("window manager") << 2;
    }

    void cancelEscapeAndCloseGiveEmpty()
    {
        QFETCH(int, how);
        When(kTitle, AlwaysReady, [how](QWidget* box) {
            if (how == 0)
                QTest::keyClick(Field(box), Qt::Key_Escape);
            else if (how == 1)
                box->findChild<QPushButton*>(u"Buttcan"_s)->click();
            else
                box->close();
        });
        // A null and an empty QString compare equal, so either passes. As an empty OK is refused,
        // an empty result tells the caller that the user backed out.
        QCOMPARE(Ask(), QString());
    }
};

TALLYFOLD_TEST(InputBoxTest)
#include "tst_InputBox.moc"
