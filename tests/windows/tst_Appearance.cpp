// SPDX-License-Identifier: GPL-3.0-or-later
// Disabled text that can be read, on light and dark desktop palettes alike.
#include "TestMain.h"
#include "windows/Appearance.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Checks the contrast formula against known values, then uses it to judge a disabled label. The
// second test puts a light or dark palette on the application, lets UseSystemColours colour a
// label and measures the result in both directions: readable, yet fainter than enabled text.
class AppearanceTest : public QObject
{
    Q_OBJECT
private slots:
    void contrastAsWcagMeasuresIt()
    {
        // WCAG divides the lighter luminance plus 0.05 by the darker plus 0.05: 1.05 / 0.05 = 21.
        QCOMPARE(qRound(ContrastRatio(Qt::black, Qt::white)), 21);
        QCOMPARE(ContrastRatio(Qt::gray, Qt::gray), 1.0);
        // The fixed grey the program had, on a dark window colour: 2.26:1.
        QCOMPARE(qRound(ContrastRatio(QColor(0x6a, 0x6a, 0x6a), QColor(49, 54, 59)) * 100), 226);
    }

    void aDisabledLabelIsReadable_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(239, 239, 239) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(49, 54, 59) << QColor(239, 240, 241);
    }

    void aDisabledLabelIsReadable()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        const QPalette before = QApplication::palette();
        QPalette desktop = before;
        desktop.setColor(QPalette::Window, window);
        desktop.setColor(QPalette::WindowText, text);
        QApplication::setPalette(desktop);
        QLabel label(u"&Высокий приоритет"_s);
        UseSystemColours(&label);
        label.setEnabled(false);
        // Both colours are read while the test palette is still set, since restoring the old one
        // could change the label.
        const QColor shown = label.palette().color(QPalette::Disabled, QPalette::WindowText);
        const QColor behind = label.palette().color(QPalette::Disabled, QPalette::Window);
        // Restored before the checks, because a failing QVERIFY2 returns at once and would leave
        // the palette to later tests.
        QApplication::setPalette(before);
        QVERIFY2(ContrastRatio(shown, behind) >= 4.5,
                 qPrintable(QString::number(ContrastRatio(shown, behind))));
        // And it still looks disabled: fainter than the enabled text.
        QVERIFY(ContrastRatio(shown, behind) < ContrastRatio(text, window));
    }
};

TALLYFOLD_TEST(AppearanceTest)
#include "tst_Appearance.moc"
