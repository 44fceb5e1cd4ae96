// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files on POSIX: written through a file of ours, read, made durable,
// removed.
#include "services/platform/FileEnds.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"
#include "services/platform/WholeFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace tallyfold {

using posix::FileStatus;
using posix::Native;

OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes, Durability durability,
                            Rights rights)
{
    const QByteArray name = Native(target);
    // Every early return below destroys out, which removes its temporary name if it has one;
    // target is not touched before Finalize.
    posix::PendingFile out(name);
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    // The rights are set before the file gets its final name, so it never stands there with the
    // default ones. When Stat finds nothing to replace, the default mode stays.
    if (posix::FileStatus replaced{};
        rights == Rights::Kept && posix::Stat(name.constData(), &replaced) == 0) {
        // The mask keeps only the permission bits: a mode of 0100640 gives 0640, and set-user-ID,
        // set-group-ID and sticky bits are not carried over.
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

namespace {

// The least the buffer grows by, unless limit cuts it short; from there on it doubles.
constexpr qsizetype kReadStep = qsizetype(1) << 16;

// Reads fd to its end, failing with EFBIG past limit bytes. expected (what
// fstat said) is a first guess only: a file may grow, procfs says 0.
Result<QByteArray> ReadUpTo(int fd, qint64 expected, qint64 limit)
{
    // With expected 0 and limit 100000 the buffer goes from 0 to 65536 and then to 100000 bytes,
    // never past limit.
    QByteArray bytes(qsizetype(std::min(expected, limit)), Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        // A full buffer at the limit does not tell whether the file ends there, so one more byte
        // is asked for: none means that it holds exactly limit bytes, one means EFBIG. A limit of
        // 0 comes here at once.
        if (done == bytes.size() && done == limit) {
            char more = 0;
            const ssize_t got = posix::Read(fd, &more, 1);
            if (got < 0)
                return Result<QByteArray>::Failure(LastErrno());
            if (got > 0)
                return Result<QByteArray>::Failure(EFBIG);
            return bytes;
        }
        // Also reached when the first guess was right: a 10 byte file fills its buffer, which then
        // grows so that the next read can report the end. Reading into a full buffer would ask for
        // 0 bytes and look like the end.
        if (done == bytes.size())
            bytes.resize(qsizetype(std::min<qint64>(limit, done + std::max(done, kReadStep))));
        const ssize_t got = posix::Read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0)
            return Result<QByteArray>::Failure(LastErrno());
        if (got == 0)
            break;
        done += got;
    }
    // Cuts off the uninitialized rest of the buffer, which no read has filled.
    bytes.truncate(done);
    return bytes;
}

} // namespace

Result<QByteArray> ReadBoundedFile(const QString& path, qint64 limit, Links links)
{
    posix::Descriptor in;
    FileStatus info{};
    if (const OpResult opened =
            posix::OpenRegular(Native(path), in, info, links == Links::Refuse ? O_NOFOLLOW : 0);
        !opened.ok())
        return Result<QByteArray>::Failure(opened.error);
    // Not read at all: a file this size is none of the kind asked for.
    if (info.st_size > limit)
        return Result<QByteArray>::Failure(EFBIG);
    // The limit goes along again because the file may have grown since its size was taken.
    return ReadUpTo(in.get(), info.st_size, limit);
}

Result<FileEnds> ReadFileEnds(const QString& path, qint64 probe, const HeadLength& headLength,
                              qint64 tail)
{
    posix::Descriptor in;
    FileStatus info{};
    if (const OpResult opened = posix::OpenRegular(Native(path), in, info); !opened.ok())
        return Result<FileEnds>::Failure(opened.error);
    // ReadEnds decides which ranges to read; the callback makes one read at a given offset and may
    // return fewer bytes than asked, 0 at the end, or -1 with error set.
    return ReadEnds(info.st_size, probe, headLength, tail,
                    [&](char* buffer, qint64 size, qint64 offset, int& error) -> qint64 {
                        const ssize_t got =
                            posix::Pread(in.get(), buffer, size_t(size), off_t(offset));
                        if (got < 0)
                            error = LastErrno();
                        return got;
                    });
}

OpResult MakeDurable(const QString& path)
{
    const QByteArray name = Native(path);
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    posix::Descriptor file(posix::Open(name.constData(), O_RDONLY | O_NONBLOCK));
    if (!file.valid() || posix::Fsync(file.get()) != 0)
        return {LastErrno()};
    // A file's fsync does not cover its entry in the folder, so the folder is synced too, after
    // the data.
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
