// SPDX-License-Identifier: GPL-3.0-or-later
// frmMain's controls: where each stands, its caption and tip, the tab order
// and what each is wired to.
#include "app/BarPicture.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "core/RunTexts.h"
#include "services/settings/Settings.h"
#include "windows/Appearance.h"
#include "windows/Controls.h"
#include "windows/ScreenFit.h"
#include "windows/SelectOnFocus.h"
#include "windows/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Builds the main window's three coloured panels and their controls at fixed places given in
// twips, then wires them to the window's handlers. BuildLayout makes a panel before its controls,
// which become the panel's children, so their coordinates count from the panel's corner and they
// are deleted with it. The tab order, the selection on focus, the event filters and the
// connections come after that, because they work on the pointers stored while the controls were
// made. The window is put on the screen last.
QFrame* MakePanel(QWidget* parent, const QString& name, const QRect& place, const QColor& colour)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(place);
    panel->setFrameShape(QFrame::NoFrame);
    PaintBackground(panel, colour);
    return panel;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& text, const QString& tip,
                     const QRect& place)
{
    auto* box = new QCheckBox(text, parent);
    UseSystemColours(box); // the system's colours over the panel's
    // The captions are long for their boxes; a condensed face fits them where
    // the system has one.
    QFont font = box->font();
    font.setStretch(QFont::Condensed);
    box->setFont(font);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setToolTip(tip);
    // The geometry and the condensed face have to be set before this: the test compares the size
    // hint, which includes the indicator, with the width the box really has.
    ShrinkFaceUntil(box, [box] {
        box->setText(box->text()); // a check box keeps its size hint across a new face
        return box->sizeHint().width() <= box->width();
    });
    return box;
}

} // namespace

// Sets all the control pointers, which the header declares without an initial value, so nothing
// may use an accessor or handler that touches a control before this has run.
void frmMain::BuildLayout()
{
    // The panels are 7500 twips wide with 75 on either side, together the 7650 of kClientTwips.
    // The lowest one ends at 3375 + 825 = 4200, within the height of 4425.
    Namep_ = MakePanel(this, u"Namep"_s, TwipRect(75, 45, 7500, 1875), QColor(200, 100, 0));
    Namep_->setToolTip(u"Установки обработки."_s);
    Namel_ = MakeLabel(Namep_, u"Namel"_s, u"&Имя книги:"_s, TwipRect(75, 45, 3000, 375));
    Namet_ = MakeTextBox(Namep_, u"Namet"_s, u"Book1"_s, u"Введите имя книги."_s,
                         TwipRect(75, 450, 3000, 525));
    Numel_ = MakeLabel(Namep_, u"Numel"_s, u"&Число знаков:"_s, TwipRect(3420, 45, 1950, 375));
    Numet_ = MakeTextBox(Namep_, u"Numet"_s, u"4"_s, u"Введите количество цифр в имени файла."_s,
                         TwipRect(3420, 450, 1950, 525));
    Vexl_ = MakeLabel(Namep_, u"Vexl"_s, u"&Расширение:"_s, TwipRect(5700, 45, 1650, 375));
    Vext_ = MakeTextBox(Namep_, u"Vext"_s, QString(), u"Выбирите расширение файлов."_s,
                        TwipRect(5700, 450, 1650, 525));
    // The same limit of three characters that the command line keeps; QLineEdit also cuts a longer
    // text set from code.
    Vext_->setMaxLength(3);
    // QLabel turns the ampersand of its caption into a shortcut only when it has a buddy, which
    // then gets the focus.
    Namel_->setBuddy(Namet_);
    Numel_->setBuddy(Numet_);
    Vexl_->setBuddy(Vext_);
    PlayCheck_ = MakeCheck(Namep_, u"PlayCheck"_s, u"&ПлейЛист внутрь:"_s,
                           u"Куда будет помещён плей лист?"_s, TwipRect(450, 1200, 1875, 450));
    DelCheck_ = MakeCheck(Namep_, u"DelCheck"_s, u"Удалить оригинал"_s,
                          u"Оригиналы удалять надо?"_s, TwipRect(2850, 1200, 1875, 450));
    PriorCheck_ = MakeCheck(Namep_, u"PriorCheck"_s, u"&Высокий приоритет"_s,
                            u"Повысить приоритет программы на время обработки."_s,
                            TwipRect(5100, 1200, 1875, 450));

    Prop_ = MakePanel(this, u"Prop"_s, TwipRect(75, 2100, 7500, 1125), QColor(0, 100, 255));
    Prop_->setToolTip(u"Линейка прогресса."_s);
    Prol_ = MakeLabel(Prop_, u"Prol"_s, texts::IdleCaption(), TwipRect(150, 75, 5700, 450));
    Prot_ = MakeTextBox(Prop_, u"Prot"_s, u"000"_s, u"Проценты обработки."_s,
                        TwipRect(5865, 0, 1500, 450));
    // The user can't type here, but setText still works from code, and the field keeps its place
    // in the tab order below.
    Prot_->setReadOnly(true);
    Proi_ = new BarImage(Prop_);
    Proi_->setObjectName(u"Proi"_s);
    Proi_->setGeometry(TwipRect(0, 675, 7500, 300));

    Buttop_ = MakePanel(this, u"Buttop"_s, TwipRect(75, 3375, 7500, 825), QColor(0, 100, 0));
    ButtStart_ = MakeButton(Buttop_, u"ButtStart"_s, u"&Старт!"_s, u"Начать обработку."_s,
                            TwipRect(375, 225, 1875, 375), QColor(255, 255, 0));
    ButtOpen_ = MakeButton(Buttop_, u"ButtOpen"_s, u"&Открыть"_s, u"Открыть директорию."_s,
                           TwipRect(2700, 225, 1875, 375), QColor(0, 255, 150));
    ButtQuit_ = MakeButton(Buttop_, u"ButtQuit"_s, u"&Выход"_s, u"Закрыть программу."_s,
                           TwipRect(5250, 225, 1875, 375), QColor(255, 120, 0));
    ButtStart_->setDefault(true);

    const QList<QWidget*> order = {Namet_,      Numet_, Vext_,      PlayCheck_, DelCheck_,
                                   PriorCheck_, Prot_,  ButtStart_, ButtOpen_,  ButtQuit_};
    // Each call puts the second control right after the first, so the pairs must be taken from
    // front to back. The ten controls make nine pairs, and i + 1 keeps the last index inside the
    // list.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    for (QLineEdit* edit : {Namet_, Numet_, Vext_})
        SelectAllOnFocus(edit);
    // Key preview: this window sees every key before the focused control.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // findChildren returns the descendants but not the window, so keys sent to the window itself
    // need this filter. A control created after this point would need a filter of its own.
    installEventFilter(this);

    connect(ButtOpen_, &QPushButton::clicked, this, &frmMain::Open);
    connect(ButtStart_, &QPushButton::clicked, this, &frmMain::Start);
    connect(ButtQuit_, &QPushButton::clicked, this, &frmMain::Quit);
    // clicked is not emitted by setChecked, so setting a box from code does not call its save
    // function. The flag goes by reference for OptionClicked to change, and passing this as the
    // context ends the connection together with the window whose members the lambda uses.
    connect(PlayCheck_, &QCheckBox::clicked, this,
            [this] { OptionClicked(PlayCheck_, SavePlayInside, state_.Options.PlayInside); });
    connect(DelCheck_, &QCheckBox::clicked, this,
            [this] { OptionClicked(DelCheck_, SaveDeleteSource, state_.Options.DeleteSource); });
    connect(PriorCheck_, &QCheckBox::clicked, this,
            [this] { OptionClicked(PriorCheck_, SaveHighPriority, state_.Options.HighPriority); });

    // primaryScreen returns null when there is no screen, and the placing is then skipped. The
    // available geometry leaves out task bars and docks, so the centre is that of the usable area.
    if (const QScreen* screen = QApplication::primaryScreen())
        PlaceOnScreen(this, screen->availableGeometry().center());
}

} // namespace tallyfold
