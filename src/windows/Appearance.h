// SPDX-License-Identifier: GPL-3.0-or-later
// Colours and fonts that several windows share.
#pragma once

#include <QColor>
#include <QString>

class QWidget;
class QPushButton;

namespace tallyfold {

// A coloured ("graphical") button that still looks disabled when it is.
void PaintButton(QPushButton* button, const QColor& background, bool boldCaption = false);

// Sets the widget's background colour; with text, also the colours of its
// text and of its text area.
void PaintBackground(QWidget* widget, const QColor& background, const QColor& text = QColor());

// The system's window and text colours, whatever the container shows; the
// disabled text derived from them (DisabledTextColour), on light and dark
// palettes alike.
void UseSystemColours(QWidget* widget);

// The contrast ratio of two colours as WCAG 2 measures it, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// Text that looks disabled on background and can still be read: the text
// colour blended towards the background as far as a contrast of 4.5:1 allows.
QColor DisabledTextColour(const QColor& text, const QColor& background);

} // namespace tallyfold
