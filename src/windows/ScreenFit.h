// SPDX-License-Identifier: GPL-3.0-or-later
// Our windows have a fixed size and cannot be moved by the user: on a small
// screen or at a large font setting each must still stand wholly on the
// screen, its title bar and every control within reach.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tallyfold {

// The window's frame as the window system draws it (Qt's frameGeometry()
// where that is right).
QRect DrawnFrame(const QWidget* window);

// The layout scale at which a client of `client` pixels (at scale 1) with
// frame margins fits `area`: 1 when it fits as it is, else a little less
// than the largest that fits, in hundredths.
double FittingScale(QSize client, QMargins frame, QSize area);

// The top-left of a frame of frameSize centred on centre, moved so that it
// lies wholly inside area; the area's top-left where it is larger.
QPoint PlaceInside(QSize frameSize, QPoint centre, QRect area);

// Scales the program's layout so that its largest window (in twips) fits
// the primary screen. Call it before any window is built.
void FitLayoutToScreen(QSize largestTwips);

// Moves the window so that its frame is centred on centre inside its
// screen's available area, and keeps it there as the window manager adds
// its frame or asks for full screen.
void PlaceOnScreen(QWidget* window, QPoint centre);

// PlaceOnScreen with the window's frame at frameTopLeft (inside the area):
// a second instance beside the first, whatever frame either has.
void PlaceFrameAt(QWidget* window, QPoint frameTopLeft);

} // namespace tallyfold
