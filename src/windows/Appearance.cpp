// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <cmath>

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
    // The style's disabled grey is too faint to read; a fixed grey would be
    // unreadable on a dark palette. Derived from the palette, it stays
    // readable on both.
    const QColor disabled =
        DisabledTextColour(palette.color(QPalette::Active, QPalette::WindowText),
                           palette.color(QPalette::Active, QPalette::Window));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

QColor DisabledTextColour(const QColor& text, const QColor& background)
{
    constexpr double kReadable = 4.5;
    // From the faintest blend to the text itself: the first readable one.
    for (int step = 9; step > 0; --step) {
        const double towards = step / 10.0 * 0.6;
        const QColor blend =
            QColor::fromRgbF(float(text.redF() + (background.redF() - text.redF()) * towards),
                             float(text.greenF() + (background.greenF() - text.greenF()) * towards),
                             float(text.blueF() + (background.blueF() - text.blueF()) * towards));
        if (ContrastRatio(blend, background) >= kReadable)
            return blend;
    }
    return text;
}

} // namespace tallyfold
