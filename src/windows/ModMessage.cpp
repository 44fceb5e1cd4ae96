// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ModMessage.h"

#include "core/AppState.h"
#include "windows/DragOnlyButton.h"
#include "windows/FittedText.h"
#include "windows/FrmMessage.h"
#include "windows/MessageStyle.h"
#include "windows/Sounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace tallyfold {

// Shows a message box over its owner and blocks in a nested event loop until an answer is stored
// in the shared AppState. The style is worked out first, then the box is filled and shown, and its
// buttons are labelled before a short settling pause. Only after that pause does the wait for
// MessageResult begin, with 0 meaning no answer yet.
int ShowMessage(const QString& text, int code, const QString& title)
{
    QWidget* owner = ModalWindow::DefaultOwner();
    const MessageStyle style = StyleFor(code);
    const QString caption = title == u"not"_s ? style.defaultTitle : title;

    FrmMessage box(owner);
    box.Mtext_->hide();
    box.setWindowTitle(caption);
    FitTextInto(*box.Mtext_, text);

    box.ShowOverOwner();
    box.Mtext_->show();
    box.Mtext_->setFocus();

    if (style.soundType > 0)
        Sounds::Instance().MessageBeep(style.soundType);

    for (int i = 0; i < 4; ++i) {
        box.buttons_[i]->setText(style.captions[i]);
        box.buttons_[i]->setVisible(style.shown[i]);
    }

    // A key pressed while the box settles must not answer it.
    QElapsedTimer settling;
    settling.start();
    for (int pump = 0; pump < kSettlingPumps && settling.elapsed() < kSettlingMs; ++pump)
        QCoreApplication::processEvents();

    // Until here enterAnswer_ is -1, so Enter has no button to press.
    box.enterAnswer_ = style.focusedButton();
    box.buttons_[style.focusedButton()]->setFocus();

    // The assignment below also clears the result of an earlier box, which would otherwise end the
    // wait at once.
    AppState& state = TheAppState();
    // A close by the window manager during the pause still ends the box.
    state.MessageResult = std::int16_t(box.systemCloseAnswer_);
    ModalWindow::WaitUntil([&state] { return state.MessageResult != 0; });

    box.ReleaseOwner();
    box.hide();
    return state.MessageResult;
}

} // namespace tallyfold
