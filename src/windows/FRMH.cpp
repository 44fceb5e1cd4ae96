// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FRMH.h"

#include "windows/Appearance.h"
#include "windows/BookOrderModel.h"
#include "windows/Controls.h"
#include "windows/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// The order's notes and choices stand between the list and the button: its
// window is this much taller than the help's.
constexpr int kOrderExtra = 720;

} // namespace

// Builds one of two layouts around view_, which points to whichever scrolling widget was made:
// Helpt_ for a text, Ordert_ for the order. The other stays null, as do the note and the check
// boxes in the text layout, so code that serves both must go through view_ or test Helpt_. The
// order's window is 3225 + 720 = 3945 twips high and its button moves from 2805 to 3525, which
// keeps 45 twips below the button either way.
FRMH::FRMH(QWidget* owner, Shows shows)
    : ModalWindow(owner, TwipSize(7650, 3225 + (shows == Shows::Order ? kOrderExtra : 0)))
{
    setObjectName(u"FRMH"_s);
    setWindowTitle(u"Помощь"_s);
    PaintBackground(this, QColor(0, 128, 0));

    QFont textFont(u"Arial"_s);
    textFont.setPointSizeF(8.25);
    if (shows == Shows::Text) {
        Helpt_ = new QPlainTextEdit(this);
        Helpt_->setObjectName(u"Helpt"_s);
        Helpt_->setReadOnly(true);
        Helpt_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        Helpt_->setTabChangesFocus(true);
        Helpt_->setStyleSheet(u"QPlainTextEdit { background-color: black; color: white; }"_s);
        view_ = Helpt_;
    } else {
        // Thousands of rows: a list of rows of one height draws only those
        // in view, where a text box lays out the whole text first.
        orderRows_ = new BookOrderModel(this);
        Ordert_ = new QListView(this);
        Ordert_->setObjectName(u"Ordert"_s);
        // The list does not take the model over; the model is freed with this window, its parent.
        Ordert_->setModel(orderRows_);
        Ordert_->setUniformItemSizes(true);
        Ordert_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Ordert_->setTextElideMode(Qt::ElideMiddle);
        Ordert_->setStyleSheet(u"QListView { background-color: black; color: white; }"_s);
        view_ = Ordert_;
    }
    view_->setGeometry(TwipRect(75, 15, 7500, 2700));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The face is set first because FollowLayoutScale scales whatever face the widget has: at a
    // scale of 0.8, 8.25 points become 6.6.
    view_->setFont(textFont);
    FollowLayoutScale(view_);
    view_->installEventFilter(this);

    ButtOK_ = new QPushButton(u"&Закрыть нафиг!"_s, this);
    ButtOK_->setObjectName(u"ButtOK"_s);
    ButtOK_->setGeometry(
        TwipRect(1575, 2805 + (shows == Shows::Order ? kOrderExtra : 0), 4500, 375));
    QFont buttonFont(u"Arial"_s);
    buttonFont.setPointSizeF(9.75);
    buttonFont.setBold(true);
    ButtOK_->setFont(buttonFont);
    FollowLayoutScale(ButtOK_);
    ButtOK_->setAutoDefault(true);
    connect(ButtOK_, &QPushButton::clicked, this, &FRMH::Close);

    if (shows == Shows::Order) {
        Notel_ = new QLabel(this);
        Notel_->setObjectName(u"Notel"_s);
        Notel_->setGeometry(TwipRect(75, 2730, 7500, 420));
        Notel_->setWordWrap(true);
        Notel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Notel_->setFont(textFont);
        PaintBackground(Notel_, QColor(0, 128, 0), Qt::white);
        TagsCheck_ = new QCheckBox(u"Порядок по &тегам"_s, this);
        TagsCheck_->setObjectName(u"TagsCheck"_s);
        TagsCheck_->setGeometry(TwipRect(75, 3165, 3600, 300));
        UseSystemColours(TagsCheck_); // readable as the main window's own
        // Writes the choice at once and rebuilds the rows and notes from it. It needs state_,
        // which is null until VEXOrder sets it, so the box must not be ticked before then.
        connect(TagsCheck_, &QCheckBox::toggled, this, [this](bool on) {
            state_->Options.TagOrder = on ? 1 : 0;
            ShowOrder();
        });
        RetagCheck_ = new QCheckBox(u"&Исправить теги"_s, this);
        RetagCheck_->setObjectName(u"RetagCheck"_s);
        RetagCheck_->setGeometry(TwipRect(3975, 3165, 3600, 300));
        UseSystemColours(RetagCheck_);
        RetagCheck_->setToolTip(
            u"Старт запишет в теги каждого файла его номер в книге (1/N … N/N) и уберёт номер диска."_s);
        connect(RetagCheck_, &QCheckBox::toggled, this,
                [this](bool on) { state_->Options.Retag = on ? 1 : 0; });
        // The button was made before the check boxes, so without this chain Tab would reach it
        // ahead of them.
        setTabOrder(view_, TagsCheck_);
        setTabOrder(TagsCheck_, RetagCheck_);
        setTabOrder(RetagCheck_, ButtOK_);
    } else {
        setTabOrder(view_, ButtOK_);
    }

    MnuCont_ = new QMenu(u"Действие"_s, this);
    MnuCont_->setObjectName(u"MnuCont"_s);
    MnuCopy_ = MnuCont_->addAction(u"Копировать"_s);
    MnuCopy_->setObjectName(u"MnuCopy"_s);
    MnuCopy_->setShortcut(QKeySequence::Copy);
    connect(MnuCopy_, &QAction::triggered, this, &FRMH::CopyAll);
}

// Reached from the menu and from Ctrl+C in view_. An order is copied from the BookOrder itself,
// not from the list's rows, so order() must not be null, which holds once ShowOrder has run.
// Afterwards the focus goes back to the text or the list.
void FRMH::CopyAll()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(Helpt_ ? Helpt_->toPlainText() : orderRows_->order()->Text());
    activateWindow();
    view_->setFocus();
}

void FRMH::ShowOrder()
{
    // The new order is moved into the model in place of the old one, and everything below reads it
    // from there.
    orderRows_->Show(BookOrder(*state_, bookName_, digitCount_, extension_));
    const TagOrder& byTags = orderRows_->order()->ByTags();
    QStringList notes = orderRows_->order()->Notes();
    // Why the choice is not offered is said even of a book without tags.
    if (notes.isEmpty() && !byTags.available())
        notes.append(byTags.unavailable);
    Notel_->setText(notes.join(u'\n'));
    TagsCheck_->setEnabled(byTags.available());
    TagsCheck_->setToolTip(byTags.available()
                               ? u"Старт запишет книгу в порядке тегов: диск, затем дорожка."_s
                               : byTags.unavailable);
}

// Hiding is what ends the waits in VEXH and VEXOrder, as both test isVisible(). ReleaseOwner runs
// first, while the window is still shown.
void FRMH::Close()
{
    ReleaseOwner();
    hide();
}

bool FRMH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_)
        return ModalWindow::eventFilter(watched, event);
    // On X11 the Menu key also sends a context-menu event; the text box's own
    // menu would open over ours. The mouse keeps the text box's menu.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
        return true;
    // Qt sends ShortcutOverride before a key may trigger a shortcut. Accepting it brings the key
    // back as a plain KeyPress, and only that one copies, so one press does not copy twice.
    const bool keyEvent =
        event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!keyEvent)
        return ModalWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+C copies the whole text, not the text box's selection.
    if (key->matches(QKeySequence::Copy)) {
        if (event->type() == QEvent::KeyPress)
            CopyAll();
        event->accept();
        return true;
    }
    // Leaves out the keypad flag, so that Ctrl+Home on the numeric keypad still compares equal to
    // plain Ctrl.
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Menu && held == 0) {
        MnuCont_->popup(mapToGlobal(kMenuPoint));
        return true;
    }
    // Esc goes through the button's click and so takes the same path to Close; keyPressEvent does
    // the same for an Esc that reaches the window from another control.
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
        ButtOK_->click();
        return true;
    }
    // A read-only text takes no keyboard navigation of its own: Ctrl+Home
    // and Ctrl+End go to the start and the end of the text here.
    if (event->type() == QEvent::KeyPress && held == Qt::ControlModifier &&
        (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
        // Only the scroll bar moves; in the list the current row stays where it was.
        QScrollBar* bar = view_->verticalScrollBar();
        bar->setValue(key->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        return true;
    }
    return ModalWindow::eventFilter(watched, event);
}

void FRMH::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ButtOK_->click(); // the cancel button
        return;
    }
    ModalWindow::keyPressEvent(event);
}

// Does the first step of Close but leaves out hide().
void FRMH::OnSystemClose()
{
    ReleaseOwner();
}

// The viewer lives on this stack frame and the wait's test refers to it, so the function must not
// return while the window is visible.
void VEXH(const QString& hText, const QString& hTitle)
{
    FRMH viewer(ModalWindow::DefaultOwner());
    viewer.setWindowTitle(hTitle);
    viewer.Helpt_->setPlainText(hText);
    viewer.ShowOverOwner();
    viewer.Helpt_->setFocus();
    ModalWindow::WaitUntil([&viewer] { return !viewer.isVisible(); });
}

void VEXOrder(AppState& state, const QString& bookName, const QString& digitCount,
              const QString& extension)
{
    FRMH viewer(ModalWindow::DefaultOwner(), FRMH::Shows::Order);
    viewer.setWindowTitle(u"Порядок файлов"_s);
    // These fields go in before the boxes are ticked: ticking TagsCheck_ fires toggled, whose
    // handler builds the order from all four of them.
    viewer.state_ = &state;
    viewer.bookName_ = bookName;
    viewer.digitCount_ = digitCount;
    viewer.extension_ = extension;
    viewer.TagsCheck_->setChecked(state.Options.TagOrder == 1);
    viewer.RetagCheck_->setChecked(state.Options.Retag == 1);
    // A box that stays unticked fires nothing, so the order is built here whatever the saved
    // choice was.
    viewer.ShowOrder();
    viewer.ShowOverOwner();
    viewer.Ordert_->setFocus();
    ModalWindow::WaitUntil([&viewer] { return !viewer.isVisible(); });
}

} // namespace tallyfold
