// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FrmMessage.h"

#include "core/AppState.h"
#include "windows/Appearance.h"
#include "windows/Controls.h"
#include "windows/DragOnlyButton.h"
#include "windows/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace tallyfold {

// A message window with four answer buttons, numbered from 1 in the answers and from 0 in
// buttons_. The constructor leaves all four hidden, so the wanted ones must be shown later. A
// click writes the button's number to the shared MessageResult, and Esc and Enter from the text
// work by clicking a button too. A close by the system involves no button, so closeAnswer picks a
// number for it from the buttons then visible.
FrmMessage::FrmMessage(QWidget* owner) : ModalWindow(owner, TwipSize(6750, 1350))
{
    setObjectName(u"FrmMessage"_s);
    PaintBackground(this, QColor(64, 192, 128), Qt::white);

    Mtext_ = new QTextEdit(this);
    Mtext_->setObjectName(u"Mtext"_s);
    Mtext_->setGeometry(TwipRect(75, 45, 6600, 720));
    Mtext_->setReadOnly(true);
    Mtext_->setFrameShape(QFrame::NoFrame);
    // A text longer than the three lines shown gets a scroll bar, so that
    // nothing is hidden without a sign; a long path breaks anywhere.
    Mtext_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Mtext_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Mtext_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Mtext_->setAcceptRichText(false);
    Mtext_->setTabChangesFocus(true);
    QFont textFont = Mtext_->font();
    textFont.setPointSize(8);
    Mtext_->setFont(textFont);
    FollowLayoutScale(Mtext_);
    PaintBackground(Mtext_, QColor(0, 0, 128), QColor(255, 255, 0));
    Mtext_->viewport()->setAutoFillBackground(true);
    Mtext_->setStyleSheet(
        u"QTextEdit { background-color: rgb(0, 0, 128); color: rgb(255, 255, 0); }"_s);

    // Made before the buttons, which lie within its area: later siblings are stacked on top, so
    // made last it would cover them.
    Mbkont_ = new QLabel(this);
    Mbkont_->setObjectName(u"Mbkont"_s);
    Mbkont_->setGeometry(TwipRect(75, 810, 6600, 450));
    PaintBackground(Mbkont_, Qt::black);

    const int lefts[] = {150, 1800, 3450, 5100};
    const QColor colours[] = {QColor(255, 255, 0), QColor(255, 255, 0), QColor(255, 255, 255),
                              QColor(0, 255, 0)};
    const Qt::CursorShape cursors[] = {Qt::ArrowCursor, Qt::ArrowCursor, Qt::CrossCursor,
                                       Qt::IBeamCursor};
    for (int i = 0; i < 4; ++i) {
        auto* button = new DragOnlyButton(this);
        button->setObjectName(u"Mbutt%1"_s.arg(i + 1));
        button->setGeometry(TwipRect(lefts[i], 855, 1500, 360));
        button->setAutoDefault(true); // Enter presses the focused button
        button->setCursor(cursors[i]);
        PaintButton(button, colours[i], true);
        FollowLayoutScale(button);
        button->hide();
        // Captured by value, since i moves on; the button at index 0 answers 1.
        const auto answer = std::int16_t(i + 1);
        connect(button, &QPushButton::clicked, this,
                [answer] { TheAppState().MessageResult = answer; });
        buttons_[i] = button;
    }
    setTabOrder(Mtext_, buttons_[0]);
    for (int i = 0; i + 1 < 4; ++i)
        setTabOrder(buttons_[i], buttons_[i + 1]);
    // Enter from the text presses the button that last had the focus: once buttons_[1] gets it,
    // enterAnswer_ is 1 and stays so when the focus returns to the text. A negative value turns
    // this off and is left alone.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (int i = 0; i < 4; ++i) {
            if (now == buttons_[i] && enterAnswer_ >= 0)
                enterAnswer_ = i;
        }
    });
}

// The third button wins while visible, otherwise the highest visible one, so with the first two
// shown the answer is 2. Buttons of a hidden window count as not visible, so ask while the window
// is up.
int FrmMessage::closeAnswer() const
{
    if (buttons_[2]->isVisible())
        return 3;
    for (int i = 3; i >= 0; --i) {
        if (buttons_[i]->isVisible())
            return i + 1;
    }
    return 1;
}

void FrmMessage::keyPressEvent(QKeyEvent* event)
{
    // Esc presses the cancel button, Mbutt3, while it is shown.
    if (event->key() == Qt::Key_Escape && buttons_[2]->isVisible()) {
        buttons_[2]->click();
        return;
    }
    // A focused button takes Enter itself; this is Enter from the text.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is masked out so that the numeric keypad's Enter counts; with Shift, Ctrl or
    // Alt held the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        enterAnswer_ >= 0) {
        buttons_[enterAnswer_]->click();
        return;
    }
    ModalWindow::keyPressEvent(event);
}

void FrmMessage::OnSystemClose()
{
    systemCloseAnswer_ = closeAnswer();
    TheAppState().MessageResult = std::int16_t(systemCloseAnswer_);
}

} // namespace tallyfold
