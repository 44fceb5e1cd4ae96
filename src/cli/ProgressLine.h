// SPDX-License-Identifier: GPL-3.0-or-later
// The run's one-line progress on a terminal, redrawn in place.
#pragma once

#include <QString>

namespace tallyfold::cli {

// "[#########                     ]  33% 1/3 0001.gkf": a bar of 30 columns,
// the percentage (blank while it is negative: before the first file is
// done), the file's number and its target.
QString ProgressText(int percent, int number, int fileCount, const QString& target);

class ProgressLine
{
public:
    // escapes: whether the terminal takes "\x1b[K" (not with TERM=dumb).
    explicit ProgressLine(bool escapes) : escapes_(escapes) {}

    // What to write so that line replaces the line drawn last; the end of a
    // longer one is cleared, by an escape sequence or else by spaces.
    QString Redraw(const QString& line);

    // What ends the line drawn last, so that other text starts on a line of
    // its own; nothing when no line is open.
    QString End();

private:
    bool escapes_;
    qsizetype length_ = 0; // of the line drawn last
    bool open_ = false;
};

} // namespace tallyfold::cli
