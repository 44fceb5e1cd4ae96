// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed windows on small screens: the layout's scale and the frame's place.
#include "ScaledFaces.h"
#include "TestMain.h"
#include "windows/Controls.h"
#include "windows/FRMH.h"
#include "windows/FrmMessage.h"
#include "windows/ScreenFit.h"
#include "windows/Twips.h"
#include "windows/VEXIn.h"
#include "windows/Vexod.h"

#include <QAbstractButton>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextEdit>
#include <QWidget>
#include <memory>

using namespace tallyfold;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QWidget> MakeWindow(const QString& which)
{
    if (which == u"FRMH")
        return std::make_unique<FRMH>(nullptr);
    if (which == u"FrmMessage")
        return std::make_unique<FrmMessage>(nullptr);
    if (which == u"VEXIn")
        return std::make_unique<VEXIn>(nullptr);
    return std::make_unique<Vexod>(nullptr);
}

// The face size (points) of each text box and button of the window, by the
// control's name (the picker's lists have their own rule).
QHash<QString, qreal> FaceSizes(const QWidget& window)
{
    QHash<QString, qreal> faces;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (qobject_cast<const QLineEdit*>(control) ||
            qobject_cast<const QAbstractButton*>(control) ||
            qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control))
            faces.insert(control->objectName(), control->font().pointSizeF());
    }
    return faces;
}

} // namespace

class ScreenFitTest : public QObject
{
    Q_OBJECT
private slots:
    void controlsShrinkWithTheLayout_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<double>("scale");
        for (const char* window : {"FRMH", "FrmMessage", "VEXIn", "Vexod"}) {
            QTest::addRow("%s at 0.76", window) << QString::fromLatin1(window) << 0.76;
            QTest::addRow("%s at 0.5", window) << QString::fromLatin1(window) << 0.5;
        }
    }

    // Built at a smaller layout scale (a small screen), each text box and
    // button of a window has its face shrunk at least as far, and a line of
    // its text fits the box.
    void controlsShrinkWithTheLayout()
    {
        QFETCH(QString, window);
        QFETCH(double, scale);
        const auto fullScale = qScopeGuard([] { SetLayoutScale(1); });
        const QHash<QString, qreal> full = FaceSizes(*MakeWindow(window));
        QVERIFY(!full.isEmpty());
        SetLayoutScale(scale);
        const std::unique_ptr<QWidget> shrunk = MakeWindow(window);
        for (const QWidget* control : shrunk->findChildren<QWidget*>()) {
            if (!full.contains(control->objectName()) || control->objectName().isEmpty())
                continue;
            VerifyFaceFollowsScale(control, full[control->objectName()], scale);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void theScaleFitsTheFrameInTheArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("scale");
        // The main window (510 x 295) with a 4-pixel border and a 28-pixel title.
        QTest::newRow("room to spare") << QSize(800, 600) << 1.0;
        QTest::newRow("exactly") << QSize(518, 327) << 1.0;
        QTest::newRow("800x600 at twice the scale") << QSize(400, 300) << 0.76;
        QTest::newRow("too low, wide enough") << QSize(1024, 200) << 0.56;
        QTest::newRow("one pixel short") << QSize(517, 327) << 0.99;
    }

    void theScaleFitsTheFrameInTheArea()
    {
        QFETCH(QSize, area);
        QFETCH(double, scale);
        const QMargins frame(4, 28, 4, 4);
        const double found = FittingScale(QSize(510, 295), frame, area);
        QCOMPARE(found, scale);
        QVERIFY(510 * found + 8 <= area.width() && 295 * found + 32 <= area.height());
    }

    void theFrameStaysInsideTheArea_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("topLeft");
        // The area: 400 x 300 below a 20-pixel panel.
        QTest::newRow("centred") << QPoint(200, 170) << QSize(100, 60) << QPoint(150, 140);
        QTest::newRow("past the left and top") << QPoint(-50, 0) << QSize(100, 60) << QPoint(0, 20);
        QTest::newRow("past the right and bottom")
            << QPoint(420, 330) << QSize(100, 60) << QPoint(300, 260);
        QTest::newRow("wider and taller than the area")
            << QPoint(200, 170) << QSize(520, 330) << QPoint(0, 20);
        QTest::newRow("an owner near the corner")
            << QPoint(380, 300) << QSize(200, 100) << QPoint(200, 220);
    }

    void theFrameStaysInsideTheArea()
    {
        QFETCH(QPoint, centre);
        QFETCH(QSize, frame);
        QFETCH(QPoint, topLeft);
        QCOMPARE(PlaceInside(frame, centre, QRect(0, 20, 400, 300)), topLeft);
    }

    // A second instance's frame stands exactly where it is put, whatever
    // frame is guessed for a window not yet shown.
    void aFrameIsPlacedByItsTopLeft()
    {
        QWidget window;
        window.setFixedSize(300, 200);
        PlaceFrameAt(&window, QPoint(40, 60));
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(40, 60));
    }
};

TALLYFOLD_TEST(ScreenFitTest)
#include "tst_ScreenFit.moc"
