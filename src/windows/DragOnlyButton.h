// SPDX-License-Identifier: GPL-3.0-or-later
// A button that a mouse press drags (an outline nothing accepts) instead of
// pressing: only the keyboard answers it.
#pragma once

#include <QPushButton>

namespace tallyfold {

class DragOnlyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit DragOnlyButton(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace tallyfold
