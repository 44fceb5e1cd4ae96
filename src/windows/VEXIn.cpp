// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/VEXIn.h"

#include "windows/Controls.h"
#include "windows/SelectOnFocus.h"
#include "windows/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tallyfold {

// The buttons never close the window themselves: they only record the choice in answer_, which
// InBox polls through WaitUntil before it reads the text and hides the box.
VEXIn::VEXIn(QWidget* owner) : ModalWindow(owner, TwipSize(4650, 1425))
{
    setObjectName(u"VEXIn"_s);
    setWindowTitle(u"Инпут бокс"_s);

    Inlab_ = MakeLabel(this, u"Inlab"_s, u"Введите имя папки:"_s, TwipRect(75, 45, 4500, 315));
    InText_ = MakeTextBox(this, u"InText"_s, QString(), u"Поле ввода данных."_s,
                          TwipRect(75, 375, 4500, 375));
    // Lets eventFilter see Enter and Esc before the field does.
    InText_->installEventFilter(this);
    SelectAllOnFocus(InText_);
    Buttok_ = MakeButton(this, u"Buttok"_s, u"ОК"_s, u"Ввести данные."_s,
                         TwipRect(300, 960, 1875, 375), QColor(0, 255, 255));
    Buttcan_ = MakeButton(this, u"Buttcan"_s, u"Отмена"_s, u"Выдти без ввода."_s,
                          TwipRect(2475, 960, 1875, 375), QColor(255, 255, 0));

    setTabOrder(InText_, Buttok_);
    setTabOrder(Buttok_, Buttcan_);

    connect(Buttok_, &QPushButton::clicked, this, [this] {
        // With an empty field answer_ stays 0, so the wait goes on and the user is put back in the
        // field. Spaces alone count as text and are accepted.
        if (InText_->text().isEmpty()) {
            InText_->setFocus();
            return;
        }
        answer_ = 1;
    });
    connect(Buttcan_, &QPushButton::clicked, this, [this] { answer_ = 2; });
}

void VEXIn::keyPressEvent(QKeyEvent* event)
{
    // Buttok is the default button (Enter), Buttcan the cancel button (Esc).
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // Enter cancels when Buttcan_ has the focus and otherwise clicks Buttok_, so the
        // empty-text check applies to the keyboard as well.
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            (focusWidget() == Buttcan_ ? Buttcan_ : Buttok_)->click();
            return;
        case Qt::Key_Escape:
            Buttcan_->click();
            return;
        default:
            break;
        }
    }
    ModalWindow::keyPressEvent(event);
}

bool VEXIn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == InText_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            // The key is handled here as if the window had received it; returning true keeps the
            // field from handling it a second time. Enter with Shift, say, is also consumed, but
            // goes on to ModalWindow instead of a button.
            keyPressEvent(const_cast<QKeyEvent*>(key));
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

QString InBox(const QString& InLabel, const QString& InTitle, const QString& InValue, int InLeft,
              int InTop)
{
    VEXIn box(ModalWindow::DefaultOwner());
    box.setWindowTitle(InTitle);
    box.Inlab_->setText(InLabel);
    box.InText_->setText(InValue);
    // The window comes up centred over its owner; this place is overridden.
    box.move(Px(InLeft), Px(InTop));

    box.answer_ = 0;
    box.ShowOverOwner();
    box.InText_->setFocus();
    ModalWindow::WaitUntil([&box] { return box.answer_ != 0; });

    // Cancel, Esc and a system close all leave 2 and give the empty text. OK refuses an empty
    // field, so callers can take an empty result as cancelled.
    const QString result = box.answer_ == 1 ? box.InText_->text() : QString();
    box.ReleaseOwner();
    box.hide();
    return result;
}

} // namespace tallyfold
