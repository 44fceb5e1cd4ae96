#include "windows/Appearance.h"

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
    palette.setColor(QPalette::Base, background);
    if (text.isValid()) {
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace tallyfold
