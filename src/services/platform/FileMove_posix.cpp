// SPDX-License-Identifier: GPL-3.0-or-later
// FileMover on POSIX: renames within a filesystem, durable copies in batches
// across filesystems.
#include "services/platform/DurableBatch_posix.h"
#include "services/platform/FileCopy_posix.h"
#include "services/platform/FileMove.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <vector>

namespace tallyfold {

using posix::Descriptor;
using posix::FileStatus;
using posix::PendingFile;

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Still the file that was copied: an edit in place (even with its
// modification time put back) changes the change time, a file swapped in
// has another inode.
bool Unchanged(const FileStatus& before, const FileStatus& after)
{
    return after.st_dev == before.st_dev && after.st_ino == before.st_ino &&
           after.st_size == before.st_size && SameTime(after.st_mtim, before.st_mtim) &&
           SameTime(after.st_ctim, before.st_ctim);
}

} // namespace

// Copies waiting to be made durable and published, and their sources to be
// removed: a source goes only after its copy is on the medium.
struct FileMover::Batch
{
    struct Source
    {
        int index;
        QByteArray path;
        QByteArray target;
        FileStatus before;
    };
    posix::DurableBatch copies{false};
    std::vector<Source> sources; // one a copy, in its order
};

FileMover::FileMover(Finished finished)
    : batch_(std::make_unique<Batch>()), finished_(std::move(finished))
{}

FileMover::~FileMover()
{
    Finish();
}

void FileMover::Move(int index, const QString& source, const QString& target,
                     const ChunkDone& chunkDone)
{
    const QByteArray from = posix::Native(source);
    const QByteArray to = posix::Native(target);
    FileStatus entry{};
    if (posix::Lstat(from.constData(), &entry) != 0)
        return finished_(index, {LastErrno()});
    // A link is no chapter: renamed, it would leave the book a link to
    // somewhere else; copied, it would carry what it leads to.
    if (S_ISLNK(entry.st_mode))
        return finished_(index, {ELOOP});
    if (!S_ISREG(entry.st_mode))
        return finished_(index, {S_ISDIR(entry.st_mode) ? EISDIR : EINVAL});
    if (const int renamed = posix::RenameNoReplace(from, to); renamed != EXDEV)
        return finished_(index, {renamed});

    Batch::Source moved{index, from, to, {}};
    Descriptor in;
    if (const OpResult opened = posix::OpenRegular(from, in, moved.before, O_NOFOLLOW);
        !opened.ok())
        return finished_(index, opened);
    auto copy = std::make_unique<PendingFile>(to);
    if (const OpResult filled = posix::FillPending(*copy, in.get(), moved.before, true, chunkDone);
        !filled.ok())
        return finished_(index, filled);
    if (const OpResult added = batch_->copies.Add(std::move(copy), to, moved.before.st_size);
        !added.ok())
        return finished_(index, added);
    batch_->sources.push_back(std::move(moved));
    (void)in.close(); // read only: nothing to report, and not held through a flush
    if (batch_->copies.Full())
        Finish();
}

void FileMover::Finish()
{
    if (batch_->copies.empty())
        return;
    const std::vector<int> copied = batch_->copies.Flush();
    const std::vector<Batch::Source> sources = std::exchange(batch_->sources, {});

    // Only now may a source go, and only the one that was copied. Every
    // source is looked at before any goes: two names of one file (hard
    // links) in a batch would otherwise see the first unlink change the
    // other's change time.
    enum class Verdict
    {
        RemoveSource,
        KeepCopy, // the source was deleted meanwhile: our copy is all that is left of it
        Withdraw,
        Failed, // the copy never became durable, and is gone
    };
    std::vector<std::pair<Verdict, int>> verdicts;
    verdicts.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        FileStatus after{};
        if (copied[i] != 0)
            verdicts.emplace_back(Verdict::Failed, copied[i]);
        else if (posix::Stat(sources[i].path.constData(), &after) != 0)
            verdicts.emplace_back(errno == ENOENT ? Verdict::KeepCopy : Verdict::Withdraw,
                                  LastErrno());
        else if (!Unchanged(sources[i].before, after))
            // A source written to while we copied keeps its new data; our copy goes.
            verdicts.emplace_back(Verdict::Withdraw, EBUSY);
        else
            verdicts.emplace_back(Verdict::RemoveSource, 0);
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Batch::Source& move = sources[i];
        switch (verdicts[i].first) {
        case Verdict::KeepCopy:
            finished_(move.index, {});
            break;
        case Verdict::Withdraw:
            posix::Unlink(move.target.constData());
            finished_(move.index, {verdicts[i].second});
            break;
        case Verdict::Failed:
            finished_(move.index, {verdicts[i].second});
            break;
        case Verdict::RemoveSource:
            finished_(move.index, {posix::Unlink(move.path.constData()) == 0 ? 0 : LastErrno()});
            break;
        }
    }
}

} // namespace tallyfold
