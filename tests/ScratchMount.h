// SPDX-License-Identifier: GPL-3.0-or-later
// A small tmpfs of its own for a test: a full disk or a second filesystem.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <sys/mount.h>

namespace tallyfold::test {

class ScratchMount
{
public:
    // Mounts a tmpfs of the given size; mounted() tells whether that was
    // allowed (it needs root).
    explicit ScratchMount(const QByteArray& size)
    {
        const QByteArray options = "size=" + size + ",mode=0777";
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~ScratchMount()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path() + u'/'; }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace tallyfold::test

// Skips the test when no tmpfs can be mounted here.
#define TALLYFOLD_REQUIRE_MOUNT(mount)                                                             \
    if (!(mount).mounted())                                                                        \
        QSKIP("mounting a tmpfs was refused (needs root)");
