// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FRMH.h"

#include "windows/Appearance.h"
#include "windows/Controls.h"
#include "windows/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace tallyfold {

FRMH::FRMH(QWidget* owner) : ModalWindow(owner, TwipSize(7650, 3225))
{
    setObjectName(u"FRMH"_s);
    setWindowTitle(u"Помощь"_s);
    PaintBackground(this, QColor(0, 128, 0));

    Helpt_ = new QPlainTextEdit(this);
    Helpt_->setObjectName(u"Helpt"_s);
    Helpt_->setGeometry(TwipRect(75, 15, 7500, 2700));
    Helpt_->setReadOnly(true);
    Helpt_->setFrameShape(QFrame::NoFrame);
    Helpt_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Helpt_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Helpt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Helpt_->setTabChangesFocus(true);
    Helpt_->setStyleSheet(u"QPlainTextEdit { background-color: black; color: white; }"_s);
    QFont textFont(u"Arial"_s);
    textFont.setPointSizeF(8.25);
    Helpt_->setFont(textFont);
    FollowLayoutScale(Helpt_);
    Helpt_->installEventFilter(this);

    ButtOK_ = new QPushButton(u"&Закрыть нафиг!"_s, this);
    ButtOK_->setObjectName(u"ButtOK"_s);
    ButtOK_->setGeometry(TwipRect(1575, 2805, 4500, 375));
    QFont buttonFont(u"Arial"_s);
    buttonFont.setPointSizeF(9.75);
    buttonFont.setBold(true);
    ButtOK_->setFont(buttonFont);
    FollowLayoutScale(ButtOK_);
    ButtOK_->setAutoDefault(true);
    connect(ButtOK_, &QPushButton::clicked, this, &FRMH::Close);

    setTabOrder(Helpt_, ButtOK_);

    MnuCont_ = new QMenu(u"Действие"_s, this);
    MnuCont_->setObjectName(u"MnuCont"_s);
    MnuCopy_ = MnuCont_->addAction(u"Копировать"_s);
    MnuCopy_->setObjectName(u"MnuCopy"_s);
    MnuCopy_->setShortcut(QKeySequence::Copy);
    connect(MnuCopy_, &QAction::triggered, this, &FRMH::CopyAll);
}

void FRMH::CopyAll()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(Helpt_->toPlainText());
    activateWindow();
    Helpt_->setFocus();
}

void FRMH::Close()
{
    ReleaseOwner();
    hide();
}

bool FRMH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Helpt_)
        return ModalWindow::eventFilter(watched, event);
    // On X11 the Menu key also sends a context-menu event; the text box's own
    // menu would open over ours. The mouse keeps the text box's menu.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
        return true;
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
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Menu && held == 0) {
        MnuCont_->popup(mapToGlobal(kMenuPoint));
        return true;
    }
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
        ButtOK_->click();
        return true;
    }
    // A read-only text takes no keyboard navigation of its own: Ctrl+Home
    // and Ctrl+End go to the start and the end of the text here.
    if (event->type() == QEvent::KeyPress && held == Qt::ControlModifier &&
        (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
        QScrollBar* bar = Helpt_->verticalScrollBar();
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

void FRMH::OnSystemClose()
{
    ReleaseOwner();
}

void VEXH(const QString& hText, const QString& hTitle)
{
    FRMH viewer(ModalWindow::DefaultOwner());
    viewer.setWindowTitle(hTitle);
    viewer.Helpt_->setPlainText(hText);
    viewer.ShowOverOwner();
    viewer.Helpt_->setFocus();
    ModalWindow::WaitUntil([&viewer] { return !viewer.isVisible(); });
}

} // namespace tallyfold
