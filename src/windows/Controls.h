// SPDX-License-Identifier: GPL-3.0-or-later
// Making the standard controls of our windows: named, placed, with their tips.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tallyfold {

// Makes the widget's face smaller, a quarter point at a time down to 4
// points, until fits() holds: at a large font setting (144 dpi) a caption
// in its fixed place must be smaller, never cut. Returns whether it fits.
bool ShrinkFaceUntil(QWidget* widget, const std::function<bool()>& fits);

// Whether the widget's text fits its place whole.
bool TextFits(const QWidget* widget);

// Whether a line of the widget's text fits its height.
bool TextFitsHeight(const QWidget* widget);

// Scales the widget's face by the layout's scale, so that the text of a
// control shrunk with its window (a small screen) still fits its box; then
// shrinks it further while a line is taller than the box.
void FollowLayoutScale(QWidget* widget);

// A centred label in the system's colours, its face shrunk to fit.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place);

// A borderless one-line text box in the system's colours, its face at the
// layout's scale.
QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QString& text,
                       const QString& tip, const QRect& place);

// A coloured button that Enter does not press unless it is made the default,
// its face at the layout's scale.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& tip, const QRect& place, const QColor& colour);

} // namespace tallyfold
