// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FittedText.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// The box's own area: its viewport is laid out only once it is shown.
bool Fits(QTextEdit& box, const QString& text)
{
    box.setPlainText(text);
    box.document()->setTextWidth(box.contentsRect().width());
    return box.document()->size().height() <= box.contentsRect().height();
}

} // namespace

void FitTextInto(QTextEdit& box, const QString& text)
{
    if (Fits(box, text))
        return;
    QStringList lines = text.split(QRegularExpression(u"\r?\n"_s));
    const QFontMetrics metrics(box.font());
    // What a line may take and stay one line: the width less the margins.
    const int width = box.contentsRect().width() - 2 * int(box.document()->documentMargin()) -
                      metrics.horizontalAdvance(u' ');
    std::vector<int> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return metrics.horizontalAdvance(lines[a]) > metrics.horizontalAdvance(lines[b]);
    });
    for (const int longest : order) {
        if (metrics.horizontalAdvance(lines[longest]) <= width)
            break;
        lines[longest] = metrics.elidedText(lines[longest], Qt::ElideMiddle, width);
        if (Fits(box, lines.join(u'\n')))
            return;
    }
}

} // namespace tallyfold
