// SPDX-License-Identifier: GPL-3.0-or-later
// A run host for tests: records what the run did to the window and what it
// said, in order, and answers every message with its first button.
#pragma once

#include "core/SubProcess.h"

#include <QStringList>
#include <functional>

namespace tallyfold::test {

struct Message
{
    QString text;
    int style = 0;
    QString title;
};

class RecordingHost final : public ProgressView,
                            public Messenger,
                            public EventPump,
                            public RunQuestions
{
public:
    QStringList calls;
    QList<Message> messages;
    int pumps = 0;
    std::function<void()> onMessage;
    std::function<void()> onPump;
    bool replaceAnswer = true;
    bool resumeAnswer = true;
    std::function<bool()> stopWhen; // asked between files

    RunHost host() { return {*this, *this, *this, *this}; }

    bool ReplaceFiles(const QString& bookName, int entries) override
    {
        calls << QStringLiteral("replace %1 (%2)?").arg(bookName).arg(entries);
        return replaceAnswer;
    }
    bool Resume(const QString& bookName, int inPlace, int planned) override
    {
        calls << QStringLiteral("resume %1 %2/%3?").arg(bookName).arg(inPlace).arg(planned);
        return resumeAnswer;
    }
    bool StopRequested() override { return stopWhen && stopWhen(); }

    void setNamepEnabled(bool on) override { calls << Flag(QStringLiteral("Namep"), on); }
    void setButtopEnabled(bool on) override { calls << Flag(QStringLiteral("Buttop"), on); }
    void setPropEnabled(bool on) override { calls << Flag(QStringLiteral("Prop"), on); }
    void setButtStartEnabled(bool on) override { calls << Flag(QStringLiteral("ButtStart"), on); }
    void setProiWidth(int pixels) override
    {
        calls << QStringLiteral("Proi=") + QString::number(pixels);
    }
    void setProlCaption(const QString& caption) override
    {
        calls << QStringLiteral("Prol=") + caption;
    }
    void setProtText(const QString& text) override { calls << QStringLiteral("Prot=") + text; }

    int ShowMessage(const QString& text, int style, const QString& title) override
    {
        messages.append({text, style, title});
        calls << QStringLiteral("message ") + QString::number(style);
        if (onMessage)
            onMessage();
        return 1;
    }

    void PumpEvents() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }

private:
    static QString Flag(const QString& name, bool on)
    {
        return name + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
};

} // namespace tallyfold::test
