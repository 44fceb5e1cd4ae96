// SPDX-License-Identifier: GPL-3.0-or-later
// FRMH and VEXH: the help viewer, a read-only text that can be copied.
#pragma once

#include "windows/ModalWindow.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace tallyfold {

class FRMH final : public ModalWindow
{
    Q_OBJECT
public:
    explicit FRMH(QWidget* owner);

    QPlainTextEdit* Helpt() const { return Helpt_; }
    QPushButton* ButtOK() const { return ButtOK_; }
    QMenu* MnuCont() const { return MnuCont_; }
    QAction* MnuCopy() const { return MnuCopy_; }

    // Where the Applications key opens the pop-up menu, in client pixels.
    static constexpr QPoint kMenuPoint{200, 400};

    friend void VEXH(const QString& hText, const QString& hTitle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnSystemClose() override;

private:
    void CopyAll();
    void Close();

    QPlainTextEdit* Helpt_;
    QPushButton* ButtOK_;
    QMenu* MnuCont_;
    QAction* MnuCopy_;
};

// Shows hText under hTitle over the active window and returns once the
// viewer has been closed.
void VEXH(const QString& hText, const QString& hTitle);

} // namespace tallyfold
