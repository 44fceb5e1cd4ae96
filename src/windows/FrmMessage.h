// SPDX-License-Identifier: GPL-3.0-or-later
// FrmMessage: the message box window.
#pragma once

#include "windows/ModalWindow.h"

#include <array>

class QLabel;
class QTextEdit;

namespace tallyfold {

class DragOnlyButton;

class FrmMessage final : public ModalWindow
{
    Q_OBJECT
public:
    explicit FrmMessage(QWidget* owner);

    QTextEdit* Mtext() const { return Mtext_; }
    DragOnlyButton* button(int index) const { return buttons_[index]; } // 0..3 for Mbutt1..4

    // The button a window-manager close answers with: Mbutt3 when shown,
    // otherwise the last shown one.
    int closeAnswer() const;

    friend int ShowMessage(const QString& text, int code, const QString& title);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnSystemClose() override;

private:
    QTextEdit* Mtext_;
    QLabel* Mbkont_;
    std::array<DragOnlyButton*, 4> buttons_{};
    int systemCloseAnswer_ = 0; // set when the window manager closed the box
    // Enter presses the button that had the focus last, wherever the focus
    // is now (a click into the text takes it from the buttons); not before
    // the box has settled.
    int enterAnswer_ = -1;
};

} // namespace tallyfold
