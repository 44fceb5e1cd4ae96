// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressLine.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallyfold::cli {

namespace {

// Formats the progress line and works out the characters that redraw it in place. Nothing is
// written here: the caller has to write each returned string in turn, because Redraw clears by the
// length of the line it returned last.
constexpr int kBarColumns = 30;

} // namespace

QString ProgressText(int percent, int number, int fileCount, const QString& target)
{
    // The division rounds down: 33 gives 33 * 30 / 100 = 9 marks and 21 spaces. The clamp turns a
    // negative percentage into an empty bar and keeps both counts from going below 0.
    const int filled = std::clamp(percent, 0, 100) * kBarColumns / 100;
    const QString bar = QString(filled, u'#') + QString(kBarColumns - filled, u' ');
    const QString shown = percent < 0 ? QString() : QString::number(percent) + u'%';
    return u"["_s + bar + u"] "_s + shown.rightJustified(4) + u' ' + QString::number(number) +
           u'/' + QString::number(fileCount) + u' ' + target;
}

QString ProgressLine::Redraw(const QString& line)
{
    // Uses length_ before it is overwritten: after a line of 40 characters, one of 35 gets five
    // spaces.
    const QString clear =
        escapes_ ? u"\x1b[K"_s : QString(std::max<qsizetype>(0, length_ - line.size()), u' ');
    length_ = line.size();
    open_ = true;
    return u'\r' + line + clear;
}

QString ProgressLine::End()
{
    const bool wasOpen = open_;
    open_ = false;
    length_ = 0;
    return wasOpen ? u"\n"_s : QString();
}

} // namespace tallyfold::cli
