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

// The system's window and text colours, whatever the container shows.
void UseSystemColours(QWidget* widget);

} // namespace tallyfold
