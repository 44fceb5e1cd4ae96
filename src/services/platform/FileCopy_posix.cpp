// SPDX-License-Identifier: GPL-3.0-or-later
// FileCopier on POSIX: the data in the kernel where it can stay there, made
// durable in batches.
#include "services/platform/FileCopy_posix.h"

#include "services/platform/DurableBatch_posix.h"
#include "services/platform/FileCopy.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <vector>

namespace tallyfold {

namespace posix {

namespace {

constexpr size_t kRangeChunk = size_t(64) << 20;     // well below the 1 GiB kernel cap
constexpr size_t kBufferSize = size_t(1) << 20;      // read/write fallback
constexpr size_t kFallbackReport = size_t(64) << 20; // ChunkDone interval for the fallback

bool CopyRangeUnsupported(int error)
{
    // EXDEV across filesystems on current kernels; the rest where the
    // filesystem or kernel lacks it.
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
           error == EBADF;
}

bool SendFileUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS;
}

// Copies to in's end, or at most limit bytes when limit is not negative.
OpResult CopyByReadWrite(int in, int out, off_t limit, const ChunkDone& chunkDone)
{
    std::vector<char> buffer(kBufferSize);
    size_t sinceReport = 0;
    for (off_t left = limit; left != 0;) {
        const size_t wanted =
            left < 0 ? buffer.size() : size_t(std::min<off_t>(left, off_t(buffer.size())));
        const ssize_t got = Read(in, buffer.data(), wanted);
        if (got < 0)
            return {LastErrno()};
        if (got == 0)
            return {};
        if (const OpResult put = WriteAll(out, buffer.data(), size_t(got)); !put.ok())
            return put;
        if (left > 0)
            left -= got;
        sinceReport += size_t(got);
        if (chunkDone && sinceReport >= kFallbackReport) {
            sinceReport = 0;
            chunkDone();
        }
    }
    return {};
}

// Moves the size bytes that in held when it was measured to out (empty) with
// one kernel-side transfer, in chunks. Stopping at the known size saves the
// call that would only report the end. When the very first call says the
// kernel cannot, fallback copies instead.
template <typename Fallback>
OpResult CopyInKernel(int in, int out, off_t size, ssize_t (*transfer)(int, int, size_t),
                      bool (*unsupported)(int), Fallback fallback, const ChunkDone& chunkDone)
{
    off_t copied = 0;
    while (copied < size) {
        const ssize_t n = transfer(in, out, size_t(std::min<off_t>(size - copied, kRangeChunk)));
        if (n < 0) {
            const int error = LastErrno();
            if (copied == 0 && unsupported(error))
                return fallback();
            return {error};
        }
        if (n == 0)
            return {EIO}; // the source shrank while we copied it
        copied += n;
        if (chunkDone && copied < size)
            chunkDone();
    }
    return {};
}

// copy_file_range first; between filesystems, where current kernels refuse
// it, sendfile still keeps the data in the kernel; read and write last. A
// FUSE server takes the data in writes of the size it is handed: sendfile
// hands it 64 KiB pages, our buffer its whole max_write (1 MiB), so there
// read and write come first.
// limit: as in CopyByReadWrite.
OpResult CopyData(int in, int out, off_t size, off_t limit, bool toFuse, const ChunkDone& chunkDone)
{
    const auto byReadWrite = [&] { return CopyByReadWrite(in, out, limit, chunkDone); };
    if (toFuse)
        return byReadWrite();
    const auto bySendFile = [&] {
        return CopyInKernel(in, out, size, SendFile, SendFileUnsupported, byReadWrite, chunkDone);
    };
    return CopyInKernel(in, out, size, CopyFileRange, CopyRangeUnsupported, bySendFile, chunkDone);
}

// The edit's head, the source's bytes between the replaced ones, its tail.
OpResult CopyEdited(int in, PendingFile& out, off_t size, const CopyEdit& edit,
                    const ChunkDone& chunkDone)
{
    const off_t kept = size - off_t(edit.headReplaced) - off_t(edit.tailReplaced);
    if (edit.headReplaced < 0 || edit.tailReplaced < 0 || kept < 0)
        return {EINVAL};
    if (const OpResult head = WriteAll(out.fd(), edit.head.constData(), size_t(edit.head.size()));
        !head.ok())
        return head;
    if (Seek(in, off_t(edit.headReplaced)) < 0)
        return {LastErrno()};
    if (const OpResult copied = CopyData(in, out.fd(), kept, kept, out.onFuse(), chunkDone);
        !copied.ok())
        return copied;
    return WriteAll(out.fd(), edit.tail.constData(), size_t(edit.tail.size()));
}

} // namespace

OpResult FillPending(PendingFile& out, int in, const FileStatus& source, bool keepMode,
                     const ChunkDone& chunkDone, const CopyEdit& edit)
{
    if (const OpResult opened = out.opened(); !opened.ok())
        return opened;
    if (edit.empty()) {
        if (const OpResult copied =
                CopyData(in, out.fd(), source.st_size, -1, out.onFuse(), chunkDone);
            !copied.ok())
            return copied;
    } else if (const OpResult edited = CopyEdited(in, out, source.st_size, edit, chunkDone);
               !edited.ok()) {
        return edited;
    }
    if (keepMode) {
        if (const OpResult mode = BestEffort(Fchmod(out.fd(), source.st_mode & 07777)); !mode.ok())
            return mode;
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return BestEffort(Futimens(out.fd(), times));
}

} // namespace posix

// Copies waiting to be made durable and given their names.
struct FileCopier::Batch
{
    posix::DurableBatch copies{true};
    std::vector<int> indexes; // one a copy, in its order
};

FileCopier::FileCopier(FileDone finished)
    : batch_(std::make_unique<Batch>()), finished_(std::move(finished))
{}

FileCopier::~FileCopier()
{
    Finish();
}

void FileCopier::Copy(int index, const QString& source, const QString& target,
                      const ChunkDone& chunkDone, const CopyEdit& edit)
{
    posix::Descriptor in;
    posix::FileStatus info{};
    // A link put at a source's name is no chapter: it is not followed.
    if (const OpResult opened = posix::OpenRegular(posix::Native(source), in, info, O_NOFOLLOW);
        !opened.ok())
        return finished_(index, opened);

    const QByteArray name = posix::Native(target);
    auto out = std::make_unique<posix::PendingFile>(name);
    if (const OpResult filled = posix::FillPending(*out, in.get(), info, false, chunkDone, edit);
        !filled.ok())
        return finished_(index, filled);
    if (const OpResult added =
            batch_->copies.Add(std::move(out), name, edit.CopyLength(info.st_size));
        !added.ok())
        return finished_(index, added);
    batch_->indexes.push_back(index);
    (void)in.close(); // read only: nothing to report, and not held through a flush
    if (batch_->copies.Full())
        Finish();
}

void FileCopier::KeepInPlace(int index, const QString& target)
{
    if (const OpResult added = batch_->copies.AddInPlace(posix::Native(target)); !added.ok())
        return finished_(index, added);
    batch_->indexes.push_back(index);
    if (batch_->copies.Full())
        Finish();
}

void FileCopier::Finish()
{
    if (batch_->copies.empty())
        return;
    const std::vector<int> outcomes = batch_->copies.Flush();
    const std::vector<int> indexes = std::exchange(batch_->indexes, {});
    for (std::size_t i = 0; i < indexes.size(); ++i)
        finished_(indexes[i], {outcomes[i]});
}

} // namespace tallyfold
