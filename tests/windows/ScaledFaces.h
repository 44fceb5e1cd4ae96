// SPDX-License-Identifier: GPL-3.0-or-later
// Checks a control built at a smaller layout scale against its face at full
// scale.
#pragma once

#include "windows/Controls.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace tallyfold {

// The control's face at most fullPoints times the scale (4 points being the
// smallest face a control is given), and a line of its text within its box.
// Fails the running test otherwise.
inline void VerifyFaceFollowsScale(const QWidget* control, qreal fullPoints, double scale)
{
    using namespace Qt::StringLiterals;
    const qreal bound = std::max(fullPoints * scale, 4.0) + 0.01;
    const QString what = control->objectName() + u": "_s +
                         QString::number(control->font().pointSizeF()) + u" pt, a line of "_s +
                         QString::number(control->fontMetrics().height()) + u" in "_s +
                         QString::number(control->contentsRect().height());
    QVERIFY2(TextFitsHeight(control), qPrintable(what));
    QVERIFY2(control->font().pointSizeF() <= bound, qPrintable(what));
}

} // namespace tallyfold
