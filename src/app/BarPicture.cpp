// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BarPicture.h"

#include <QImageReader>
#include <QPainter>

// The icons live in this static library's resources, which a program linking
// it must register; outside any namespace, as the macro requires.
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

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
    // The PNGs rendered from packaging/tallyfold.svg, the menus' icon too.
    // Made once, each size read by Qt's own PNG reader: a reader left to
    // guess would load every image plugin (GIF, ICO, JPEG) to ask it first.
    static const QIcon icon = [] {
        InitIconResources();
        QIcon sizes;
        for (const int size : {16, 32, 48, 256}) {
            QImageReader reader(QStringLiteral(":/icons/tallyfold-%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            sizes.addPixmap(QPixmap::fromImage(reader.read()));
        }
        return sizes;
    }();
    return icon;
}

} // namespace tallyfold
