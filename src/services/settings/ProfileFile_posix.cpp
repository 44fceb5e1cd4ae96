// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"
#include "services/settings/ProfileFile.h"

#include <cerrno>
#include <fcntl.h>

namespace tallyfold {

bool AnsiProfiles()
{
    return false;
}

OpResult MayRewrite(const QString& file)
{
    // Asked of the system as a write would ask it; a FIFO there is not waited on.
    const posix::Descriptor fd(posix::Open(posix::Native(file).constData(), O_WRONLY | O_NONBLOCK));
    if (!fd.valid() && errno != ENOENT)
        return {LastErrno()};
    return {};
}

OpResult RewriteInPlace(const QString& file, const QByteArray& bytes)
{
    posix::Descriptor fd(
        posix::Open(posix::Native(file).constData(), O_WRONLY | O_TRUNC | O_NONBLOCK));
    if (!fd.valid())
        return {LastErrno()};
    if (const OpResult written = posix::WriteAll(fd.get(), bytes.constData(), size_t(bytes.size()));
        !written.ok())
        return written;
    if (posix::Fsync(fd.get()) != 0 || fd.close() != 0)
        return {LastErrno()};
    return {};
}

} // namespace tallyfold
