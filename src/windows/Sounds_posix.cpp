// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Sounds.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibrary>
#include <canberra.h>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Whether a sound can be played at all: a driver chosen by the user, a sound
// server's socket or a sound device. Without any, libcanberra falls back to
// ALSA, which fills stderr with lines about a card that is not there.
bool SoundPossible()
{
    if (!qEnvironmentVariableIsEmpty("CANBERRA_DRIVER") ||
        !qEnvironmentVariableIsEmpty("PULSE_SERVER") || QFileInfo::exists(u"/dev/snd"_s))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && (QFileInfo::exists(runtime + u"/pulse/native"_s) ||
                                  QFileInfo::exists(runtime + u"/pipewire-0"_s));
}

// libcanberra, loaded when first needed: the program starts and beeps
// without it.
class Canberra
{
public:
    Canberra()
    {
        if (!SoundPossible())
            return;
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
