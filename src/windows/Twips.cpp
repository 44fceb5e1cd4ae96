// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Twips.h"

#include <QtMath>
#include <algorithm>

namespace tallyfold {

namespace {

double& Scale()
{
    static double scale = 1;
    return scale;
}

} // namespace

double LayoutScale()
{
    return Scale();
}

void SetLayoutScale(double scale)
{
    Scale() = std::clamp(scale, 0.25, 1.0);
}

int Px(int twips)
{
    // At full scale the pixels are the layout's own, not rounded.
    if (Scale() == 1)
        return twips / 15;
    return qRound(twips * Scale() / 15);
}

} // namespace tallyfold
