// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds on a machine without a sound card: the bell, and not a word on
// stderr from the sound libraries.
#include "TestMain.h"
#include "windows/Sounds.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;

class SoundsTest : public QObject
{
    Q_OBJECT
private slots:
    void noSoundCardMeansNoComplaintsOnStderr()
    {
        if (QFileInfo::exists(u"/dev/snd"_s))
            QSKIP("this machine has a sound device");
        qunsetenv("CANBERRA_DRIVER");
        QTemporaryFile captured;
        QVERIFY(captured.open());
        const int saved = ::dup(2);
        ::dup2(captured.handle(), 2);
        Sounds system;
        system.MessageBeep(16);
        system.MessageBeep(64);
        ::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        captured.seek(0);
        const QByteArray said = captured.readAll();
        QVERIFY2(!said.contains("ALSA"), said.constData());
    }
};

TALLYFOLD_TEST(SoundsTest)
#include "tst_Sounds_posix.moc"
