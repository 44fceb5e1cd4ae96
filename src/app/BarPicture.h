// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar's picture and the window's icon, drawn rather than shipped.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace tallyfold {

// The bar: its picture from the left edge, as wide as the widget, in the
// same colours whether its panel is enabled or not.
class BarImage final : public QWidget
{
    Q_OBJECT
public:
    explicit BarImage(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

// 500 x 20 orange with 100 dark ticks from the top edge, every fifth taller.
QPixmap BarPicture();

// Two cards of a book with a note on them: the program's icon.
QIcon WindowIcon();

} // namespace tallyfold
