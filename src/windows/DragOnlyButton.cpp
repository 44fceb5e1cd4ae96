// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/DragOnlyButton.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace tallyfold {

// Answers a left press of the mouse with a drag of a dashed outline and swallows release and
// double-click, so that none of the three reaches QPushButton's own handling.
DragOnlyButton::DragOnlyButton(QWidget* parent) : QPushButton(parent) {}

void DragOnlyButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    QPixmap outline(size());
    outline.fill(Qt::transparent);
    {
        QPainter painter(&outline);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // so without this they would fall outside the pixmap.
        painter.drawRect(outline.rect().adjusted(0, 0, -1, -1));
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(new QMimeData); // no format: no window accepts the drop
    drag->setPixmap(outline);
    drag->setHotSpot(event->position().toPoint());
    drag->exec(Qt::MoveAction);
}

void DragOnlyButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void DragOnlyButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace tallyfold
