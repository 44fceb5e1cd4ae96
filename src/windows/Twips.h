// SPDX-License-Identifier: GPL-3.0-or-later
// Converting the layout's twips into pixels (15 twips to the pixel), at the
// layout's scale: 1 unless the largest window would not fit the screen.
#pragma once

#include <QRect>
#include <QSize>

namespace tallyfold {

// The layout's scale, at most 1; every window built after the call takes it.
double LayoutScale();
void SetLayoutScale(double scale);

int Px(int twips);

inline QRect TwipRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

inline QSize TwipSize(int width, int height)
{
    return QSize(Px(width), Px(height));
}

} // namespace tallyfold
