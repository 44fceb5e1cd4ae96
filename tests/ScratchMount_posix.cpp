// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScratchMount.h"

#include <QFile>
#include <sys/mount.h>

namespace tallyfold::test {

// Mounts a tmpfs of the asked size over the temporary directory, remounts it read-only on request
// and detaches it at the end. Whether the first mount succeeded decides if the later calls touch
// the directory at all.
ScratchMount::ScratchMount(const QByteArray& size) : path_(dir_.path() + u'/')
{
    const QByteArray options = "size=" + size + ",mode=0777";
    mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                       options.constData()) == 0;
}

bool ScratchMount::MakeReadOnly()
{
    return mounted_ && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ScratchMount::~ScratchMount()
{
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

} // namespace tallyfold::test
