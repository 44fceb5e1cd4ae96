// SPDX-License-Identifier: GPL-3.0-or-later
// Converting the layout's twips into pixels (15 twips to the pixel).
#pragma once

#include <QRect>
#include <QSize>

namespace tallyfold {

constexpr int Px(int twips)
{
    return twips / 15;
}

constexpr QRect TwipRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

constexpr QSize TwipSize(int width, int height)
{
    return QSize(Px(width), Px(height));
}

} // namespace tallyfold
