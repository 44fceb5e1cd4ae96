// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files on POSIX: written through a file of ours, read, made durable,
// removed.
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"
#include "services/platform/WholeFiles.h"

#include <fcntl.h>

namespace tallyfold {

using posix::FileStatus;
using posix::Native;

OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes, Durability durability,
                            Rights rights)
{
    const QByteArray name = Native(target);
    posix::PendingFile out(posix::FolderOf(name));
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    if (posix::FileStatus replaced{};
        rights == Rights::Kept && posix::Stat(name.constData(), &replaced) == 0) {
        if (const OpResult kept =
                posix::BestEffort(posix::Fchmod(out.fd(), replaced.st_mode & 0777));
            !kept.ok())
            return kept;
    }
    if (const OpResult written = posix::WriteAll(out.fd(), bytes.constData(), size_t(bytes.size()));
        !written.ok())
        return written;
    return posix::Finalize(out, name, durability);
}

Result<QByteArray> ReadFileBytes(const QString& path)
{
    posix::Descriptor in;
    FileStatus info{};
    if (const OpResult opened = posix::OpenRegular(Native(path), in, info); !opened.ok())
        return Result<QByteArray>::Failure(opened.error);
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = posix::Read(in.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0)
            return Result<QByteArray>::Failure(LastErrno());
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

OpResult MakeDurable(const QString& path)
{
    const QByteArray name = Native(path);
    posix::Descriptor file(posix::Open(name.constData(), O_RDONLY | O_NONBLOCK));
    if (!file.valid() || posix::Fsync(file.get()) != 0)
        return {LastErrno()};
    posix::Descriptor folder(
        posix::Open(posix::FolderOf(name).constData(), O_RDONLY | O_DIRECTORY));
    if (!folder.valid() || posix::Fsync(folder.get()) != 0)
        return {LastErrno()};
    return {};
}

OpResult RemoveFile(const QString& path)
{
    return posix::Outcome(posix::Unlink(Native(path).constData()));
}

} // namespace tallyfold
