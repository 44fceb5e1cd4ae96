// SPDX-License-Identifier: GPL-3.0-or-later
// ProgressView: the controls of the main window that a run sets.
#pragma once

#include <QString>

namespace tallyfold {

class ProgressView
{
public:
    virtual ~ProgressView() = default;

    virtual void setNamepEnabled(bool enabled) = 0;     // the book's settings panel
    virtual void setButtopEnabled(bool enabled) = 0;    // the Start, Open and Quit panel
    virtual void setPropEnabled(bool enabled) = 0;      // the progress panel
    virtual void setButtStartEnabled(bool enabled) = 0; // the Start button
    virtual void setProiWidth(int pixels) = 0;          // the bar, 0 to 500
    virtual void setProlCaption(const QString& caption) = 0;
    virtual void setProtText(const QString& text) = 0; // the percentage

    // File number (from 1) is about to be copied or moved to target.
    virtual void fileStarting(int /*number*/, const QString& /*target*/) {}
};

} // namespace tallyfold
