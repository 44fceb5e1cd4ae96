// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tallyfold {

void PaintButton(QPushButton* button, const QColor& background, bool boldCaption)
{
    const QColor disabled = background.darker(150);
    // A stylesheet hides the disabled look unless a :disabled rule states it.
    button->setStyleSheet(
        u"QPushButton { background-color: %1; color: black; border: 1px solid #202020; %3 }"
        u"QPushButton:focus { border: 2px dotted black; }"
        u"QPushButton:disabled { background-color: %2; color: #505050; }"_s.arg(
            background.name(), disabled.name(), boldCaption ? u"font-weight: bold;"_s : QString()));
}

void PaintBackground(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    if (text.isValid()) {
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void UseSystemColours(QWidget* widget)
{
    // Setting each role marks it as the widget's own; a plain copy of the
    // application palette would inherit the panel's colours again.
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text})
            palette.setColor(group, role, palette.color(group, role));
    }
    // The style's disabled grey is too faint on the panel to read; this one
    // keeps a contrast of more than 4:1 against the system background.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6a, 0x6a, 0x6a));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6a, 0x6a, 0x6a));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace tallyfold
