// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Sounds.h"

#include <QApplication>
#include <QLibrary>
#include <canberra.h>

namespace tallyfold {

namespace {

// libcanberra, loaded when first needed: the program starts and beeps
// without it.
class Canberra
{
public:
    Canberra()
    {
        QLibrary library(QStringLiteral("canberra"), 0);
        const auto create =
            reinterpret_cast<decltype(&ca_context_create)>(library.resolve("ca_context_create"));
        play_ = reinterpret_cast<decltype(&ca_context_play)>(library.resolve("ca_context_play"));
        if (!create || !play_ || create(&context_) != CA_SUCCESS)
            context_ = nullptr;
        // The library stays loaded for the program's life; context_ needs it.
    }

    // False when no sound could be started (no library, no sound server).
    bool Play(const QString& eventId)
    {
        if (!context_)
            return false;
        const QByteArray id = eventId.toUtf8();
        return play_(context_, 0, CA_PROP_EVENT_ID, id.constData(), CA_PROP_EVENT_DESCRIPTION,
                     id.constData(), nullptr) == CA_SUCCESS;
    }

private:
    ca_context* context_ = nullptr;
    decltype(&ca_context_play) play_ = nullptr;
};

} // namespace

void Sounds::MessageBeep(int type)
{
    static Canberra canberra;
    const QString id = SoundEventId(type);
    if (id.isEmpty() || !canberra.Play(id))
        QApplication::beep();
}

} // namespace tallyfold
