// SPDX-License-Identifier: GPL-3.0-or-later
// Making the standard controls of our windows: named, placed, with their tips.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tallyfold {

// A centred label in the system's colours.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place);

// A borderless one-line text box in the system's colours.
QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QString& text,
                       const QString& tip, const QRect& place);

// A coloured button that Enter does not press unless it is made the default.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& tip, const QRect& place, const QColor& colour);

} // namespace tallyfold
