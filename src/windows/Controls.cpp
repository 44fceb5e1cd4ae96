// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Controls.h"

#include "windows/Appearance.h"
#include "windows/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace tallyfold {

namespace {

// Builds labels, text boxes and buttons at fixed places and makes their faces small enough for
// them. The Make functions set geometry and colours before fitting, because the fitting measures
// the widget's current size and its style's margins. A label is shrunk until its whole text fits,
// while text boxes and buttons follow the layout's scale and then need only one line's height.
constexpr qreal kSmallestPoints = 4;

} // namespace

bool ShrinkFaceUntil(QWidget* widget, const std::function<bool()>& fits)
{
    widget->ensurePolished(); // the style's own margins count
    QFont face = widget->font();
    // fits() measures the widget itself, so each smaller face is set on it before the next test.
    // From 4.25 points the step to 4 is still taken; the next, to 3.75, is refused and the widget
    // keeps 4. A face sized in pixels reports -1 points, so it is not shrunk here.
    while (!fits()) {
        if (face.pointSizeF() - 0.25 < kSmallestPoints)
            return false;
        face.setPointSizeF(face.pointSizeF() - 0.25);
        widget->setFont(face);
    }
    return true;
}

bool TextFits(const QWidget* widget)
{
    const QSize needed = widget->sizeHint();
    return needed.width() <= widget->width() && needed.height() <= widget->height();
}

bool TextFitsHeight(const QWidget* widget)
{
    return widget->fontMetrics().height() <= widget->contentsRect().height();
}

void FollowLayoutScale(QWidget* widget)
{
    const double scale = LayoutScale();
    if (scale < 1) {
        QFont face = widget->font();
        // A face sized in pixels has no positive point size, so its pixels are scaled instead. At
        // a scale of 0.5, 12 points become 6, but 6 points become 4, not 3.
        if (face.pointSizeF() > 0)
            face.setPointSizeF(std::max(kSmallestPoints, face.pointSizeF() * scale));
        else
            face.setPixelSize(std::max(1, qRound(face.pixelSize() * scale)));
        widget->setFont(face);
    }
    ShrinkFaceUntil(widget, [widget] { return TextFitsHeight(widget); });
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    UseSystemColours(label);
    ShrinkFaceUntil(label, [label] { return TextFits(label); });
    return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QString& text,
                       const QString& tip, const QRect& place)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    edit->setFrame(false);
    edit->setToolTip(tip);
    UseSystemColours(edit);
    FollowLayoutScale(edit);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& tip, const QRect& place, const QColor& colour)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setToolTip(tip);
    // Outside a dialog a button takes Enter only as an auto-default one; Enter
    // presses the focused button, never the window's default one behind it.
    button->setAutoDefault(true);
    PaintButton(button, colour);
    FollowLayoutScale(button);
    return button;
}

} // namespace tallyfold
