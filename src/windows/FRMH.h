// SPDX-License-Identifier: GPL-3.0-or-later
// FRMH, VEXH and VEXOrder: the viewer of a read-only text that can be
// copied: the help, or the book's order before Start.
#pragma once

#include "core/AppState.h"
#include "windows/ModalWindow.h"

class QAbstractScrollArea;
class QAction;
class QCheckBox;
class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace tallyfold {

class BookOrderModel;

class FRMH final : public ModalWindow
{
    Q_OBJECT
public:
    // The help's text box, or the order's list with its notes and choices.
    enum class Shows
    {
        Text,
        Order,
    };
    explicit FRMH(QWidget* owner, Shows shows = Shows::Text);

    QPlainTextEdit* Helpt() const { return Helpt_; }
    QListView* Ordert() const { return Ordert_; }
    QLabel* Notel() const { return Notel_; }
    QCheckBox* TagsCheck() const { return TagsCheck_; }
    QCheckBox* RetagCheck() const { return RetagCheck_; }
    QPushButton* ButtOK() const { return ButtOK_; }
    QMenu* MnuCont() const { return MnuCont_; }
    QAction* MnuCopy() const { return MnuCopy_; }

    // Where the Applications key opens the pop-up menu, in client pixels.
    static constexpr QPoint kMenuPoint{200, 400};

    friend void VEXH(const QString& hText, const QString& hTitle);
    friend void VEXOrder(AppState& state, const QString& bookName, const QString& digitCount,
                         const QString& extension);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnSystemClose() override;

private:
    void CopyAll();
    void Close();
    // The book's order for the choices now in state, its notes beside it.
    void ShowOrder();

    QPlainTextEdit* Helpt_ = nullptr;
    QListView* Ordert_ = nullptr;
    BookOrderModel* orderRows_ = nullptr;
    QLabel* Notel_ = nullptr;
    QCheckBox* TagsCheck_ = nullptr;
    QCheckBox* RetagCheck_ = nullptr;
    // What the order is made of while it is shown.
    AppState* state_ = nullptr;
    QString bookName_, digitCount_, extension_;
    QAbstractScrollArea* view_; // the text box or the list: what the keys go to
    QPushButton* ButtOK_;
    QMenu* MnuCont_;
    QAction* MnuCopy_;
};

// Shows hText under hTitle over the active window and returns once the
// viewer has been closed.
void VEXH(const QString& hText, const QString& hTitle);

// F2: the book's order under "Порядок файлов" (BookOrder; the rows drawn as
// they come into view), what the tags say of it, and the choice of the
// tags' order ("Порядок по &тегам", offered only when the tags give one),
// kept in state.Options for the coming Start. Copy takes the whole order as
// BookOrderText gives it.
void VEXOrder(AppState& state, const QString& bookName, const QString& digitCount,
              const QString& extension);

} // namespace tallyfold
