// SPDX-License-Identifier: GPL-3.0-or-later
// FitTextInto: a message shown whole in a box of a few lines.
#pragma once

class QTextEdit;
class QString;

namespace tallyfold {

// Sets text into box (wrapped at its width); when it needs more lines than
// the box shows, its longest lines (a deep path, a long book name) lose
// their middle to "…" one by one, until the last line, the one that asks or
// gives the figures, is on screen. A line still too long for that keeps
// the scroll bar.
void FitTextInto(QTextEdit& box, const QString& text);

} // namespace tallyfold
