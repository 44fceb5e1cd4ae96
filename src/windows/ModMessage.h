// SPDX-License-Identifier: GPL-3.0-or-later
// ShowMessage: every message and question the program puts to the user.
#pragma once

#include "core/Messenger.h"
#include "core/RunQuestions.h"

#include <QString>

namespace tallyfold {

inline constexpr int kSettlingPumps = 300001;
// The pause never lasts longer, however slow one pump is (under wine each is
// a round trip to its server, and 300,001 of them took 40 s).
inline constexpr int kSettlingMs = 300;

// Shows text in the message box over the active window, under title ("not"
// for the caption of the style's kind), with the buttons, focus and sound of
// the style code; returns the pressed button, 1 to 4.
int ShowMessage(const QString& text, int code, const QString& title);

// The run's messages, shown in the message box.
class MessageBoxMessenger final : public Messenger
{
public:
    int ShowMessage(const QString& text, int style, const QString& title) override;
};

// The run's questions, put as yes/no questions in the message box (style 83:
// "Дда" and "Нет", the focus on "Нет").
class MessageBoxQuestions final : public RunQuestions
{
public:
    // stopRequested: the window's word that the user asked the run to stop.
    explicit MessageBoxQuestions(const bool* stopRequested = nullptr)
        : stopRequested_(stopRequested)
    {}

    bool ReplaceFiles(const QString& bookName, int entries) override;
    bool Resume(const QString& bookName, int inPlace, int planned) override;
    bool StopRequested() override { return stopRequested_ && *stopRequested_; }

private:
    const bool* stopRequested_;
};

} // namespace tallyfold
