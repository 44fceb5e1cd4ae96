// SPDX-License-Identifier: GPL-3.0-or-later
// VEXIn and InBox: asking the user for one line of text.
#pragma once

#include "windows/ModalWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyfold {

class VEXIn final : public ModalWindow
{
    Q_OBJECT
public:
    explicit VEXIn(QWidget* owner);

    QLineEdit* InText() const { return InText_; }
    QPushButton* Buttok() const { return Buttok_; }
    QPushButton* Buttcan() const { return Buttcan_; }

    friend QString InBox(const QString& InLabel, const QString& InTitle, const QString& InValue,
                         int InLeft, int InTop);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnSystemClose() override { answer_ = 2; }

private:
    QLabel* Inlab_;
    QLineEdit* InText_;
    QPushButton* Buttok_;
    QPushButton* Buttcan_;
    short answer_ = 0; // 0 waiting, 1 OK, 2 Cancel
};

// Shows the prompt InLabel and InValue (all selected) under InTitle, centred
// over the active window whatever InLeft and InTop say; returns the text
// confirmed with OK (never empty), or the empty text after Cancel or Esc.
QString InBox(const QString& InLabel, const QString& InTitle, const QString& InValue, int InLeft,
              int InTop);

} // namespace tallyfold
