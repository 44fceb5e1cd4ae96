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

void WindowRun::Ended(const RunSummary& /*summary*/)
{
    // As after a run: the caption no longer says it is at work, and the
    // next step is Open.
    window_.Prol()->setText(texts::IdleCaption());
    window_.ButtStart()->setEnabled(false);
    window_.Buttop()->setEnabled(true);
    window_.Prop()->setEnabled(false);
}

bool WindowRun::Ask(const QString& question)
{
    return ShowMessage(question, StyleCode(Severity::Question), u"not"_s) == 1;
}

bool WindowRun::ReplaceFiles(const QString& bookName, int entries)
{
    return Ask(texts::ReplaceFilesQuestion(bookName, entries));
}

bool WindowRun::Resume(const QString& bookName, int inPlace, int planned)
{
    return resumeAgreed_ || Ask(texts::ResumeQuestion(bookName, inPlace, planned));
}

} // namespace tallyfold
