// SPDX-License-Identifier: GPL-3.0-or-later
// A Sounds that records instead of playing.
#pragma once

#include "windows/Sounds.h"

#include <QList>

namespace tallyfold::test {

class RecordingSounds final : public Sounds
{
public:
    RecordingSounds() { Sounds::SetInstance(this); }
    ~RecordingSounds() override { Sounds::SetInstance(nullptr); }

    void MessageBeep(int type) override { types.append(type); }
    void Beep() override { ++beeps; }

    QList<int> types;
    int beeps = 0;
};

} // namespace tallyfold::test
