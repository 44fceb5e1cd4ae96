// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/SelectOnFocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace tallyfold {

namespace {

class FocusSelector final : public QObject
{
public:
    explicit FocusSelector(QLineEdit* edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit_ && event->type() == QEvent::FocusIn) {
            // After the line edit's own focus handling, which may place the cursor.
            QTimer::singleShot(0, edit_,
                               [edit = edit_] { edit->setSelection(0, int(edit->text().size())); });
        }
        return false;
    }

private:
    QLineEdit* edit_;
};

} // namespace

void SelectAllOnFocus(QLineEdit* edit)
{
    edit->installEventFilter(new FocusSelector(edit));
}

} // namespace tallyfold
