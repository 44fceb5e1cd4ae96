// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed windows on small screens: the layout's scale and the frame's place.
#include "TestMain.h"
#include "windows/ScreenFit.h"

#include <QWidget>

using namespace tallyfold;

class ScreenFitTest : public QObject
{
    Q_OBJECT
private slots:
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
