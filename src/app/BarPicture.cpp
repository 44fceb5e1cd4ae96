#include "app/BarPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace tallyfold {

QPixmap BarPicture()
{
    QPixmap bar(500, 20);
    bar.fill(QColor(249, 85, 5));
    QPainter painter(&bar);
    const QColor tick(56, 17, 17);
    for (int i = 0; i < 100; ++i) {
        const int x = i * 5;
        const int height = i % 5 == 4 ? 9 : 7; // x = 20, 45, …, 495
        painter.fillRect(x, 0, 2, height, tick);
    }
    return bar;
}

BarImage::BarImage(QWidget* parent) : QWidget(parent), picture_(BarPicture()) {}

void BarImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

QIcon WindowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        painter.setPen(QPen(QColor(60, 30, 0), 1.5));
        painter.setBrush(QColor(249, 85, 5));
        painter.drawRect(QRectF(3, 7, 12.5, 20));
        painter.drawRect(QRectF(16.5, 7, 12.5, 20));
        painter.setBrush(QColor(56, 17, 17));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(18.5, 19, 5, 4));
        painter.fillRect(QRectF(22.5, 10, 1.5, 11), QColor(56, 17, 17));
        painter.fillRect(QRectF(22.5, 10, 4, 1.5), QColor(56, 17, 17));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tallyfold
