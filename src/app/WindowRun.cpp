// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowRun.h"

#include "app/BarPicture.h"
#include "app/frmMain.h"
#include "core/RunTexts.h"
#include "windows/ModMessage.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

void SetBarWidth(const frmMain& window, int pixels)
{
    window.Proi()->resize(pixels, window.Proi()->height());
}

} // namespace

int StyleCode(Severity severity)
{
    switch (severity) {
    case Severity::Information:
    case Severity::Stopped:
        return 97;
    case Severity::Error:
        return 1;
    case Severity::Question:
        return 83;
    }
    return 1;
}

void WindowRun::Started(int /*fileCount*/, Transfer transfer)
{
    window_.Namep()->setEnabled(false);
    window_.Buttop()->setEnabled(false);
    SetBarWidth(window_, 0);
    window_.Prol()->setText(texts::TransferCaption(transfer));
    window_.Prop()->setEnabled(true);
    // Nothing else on screen tells how a run is stopped.
    idleTip_ = window_.Prop()->toolTip();
    window_.Prop()->setToolTip(u"Esc — остановить запись"_s);
}

void WindowRun::FileStarting(int /*number*/, const QString& /*target*/)
{
    // The bar and the percentage move once a file is done.
}

void WindowRun::FileDone(int /*number*/, ProgressStep step)
{
    window_.Prot()->setText(QString::number(step.percent) + u'%');
    SetBarWidth(window_, step.bar);
}

void WindowRun::PlaylistStarting()
{
    window_.Prol()->setText(texts::PlaylistCaption());
}

void WindowRun::Tell(Severity severity, const QString& text)
{
    ShowMessage(text, StyleCode(severity), u"not"_s);
}

void WindowRun::Ended(const RunSummary& summary)
{
    // The caption no longer says it is at work. A stopped book stays Ready
    // as it was, for Start to go on with; after any other end the next step
    // is Open.
    const bool goOn = summary.outcome == RunSummary::Interrupted;
    window_.Prol()->setText(texts::IdleCaption());
    window_.Namep()->setEnabled(goOn);
    window_.ButtStart()->setEnabled(goOn);
    window_.Buttop()->setEnabled(true);
    window_.Prop()->setEnabled(false);
    window_.Prop()->setToolTip(idleTip_);
}

bool WindowRun::Ask(const QString& question)
{
    return ShowMessage(question, StyleCode(Severity::Question), u"not"_s) == 1;
}

bool WindowRun::AppendFiles(const QString& bookName, int files)
{
    return Ask(texts::AppendQuestion(bookName, files));
}

bool WindowRun::ReplaceFiles(const QString& bookName, int entries)
{
    return Ask(texts::ReplaceFilesQuestion(bookName, entries));
}

bool WindowRun::Resume(const QString& bookName, int inPlace, int planned)
{
    return resumeAgreed_ || Ask(texts::ResumeQuestion(bookName, inPlace, planned));
}

bool WindowRun::StartOver(const QString& bookName, int entries)
{
    return Ask(texts::StartOverQuestion(bookName, entries));
}

} // namespace tallyfold
