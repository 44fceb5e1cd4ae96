// SPDX-License-Identifier: GPL-3.0-or-later
// FileMover on POSIX: renames within a filesystem, durable copies in batches
// across filesystems.
#include "services/platform/FileCopy_posix.h"
#include "services/platform/FileMove.h"
#include "services/platform/LastErrno.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <algorithm>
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

// syncfs on FUSE reaches the server only when it implements it, and is a
// silent no-op otherwise (exfat-fuse, fusefat): there each file is fsynced.
bool SyncfsWritesData(int fd)
{
    const long type = posix::FilesystemType(fd);
    return type != -1 && type != posix::kFuseMagic;
}

// A batch costs one fsync-family call a filesystem and a folder, not two a
// file: on a memory card each of those calls takes milliseconds. It is
// bounded by what waits in memory and in the page cache, and by the
// descriptors it holds open, one a file.
constexpr std::size_t kBatchFiles = 1000;
constexpr std::int64_t kBatchBytes = std::int64_t(512) << 20;

std::size_t BatchFiles()
{
    static const std::size_t files =
        std::min<std::size_t>(kBatchFiles, std::size_t(OpenFilesToSpare()));
    return files;
}

template <typename T> bool Contains(const std::vector<T>& items, const T& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

// Copies waiting to be made durable, published and have their sources removed.
struct FileMover::Batch
{
    struct Pending
    {
        int index;
        QByteArray source;
        QByteArray target;
        QByteArray targetFolder;
        FileStatus before;
        std::unique_ptr<PendingFile> file;
        bool published = false;
    };
    std::vector<Pending> moves;
    std::int64_t bytes = 0;

    // Makes the copies' data durable: one syncfs per filesystem, a file's own
    // fsync where that is refused. Returns the moves whose data is safe.
    static std::vector<Pending> SyncData(std::vector<Pending> waiting, const Finished& finished);
    // Gives each copy its name; the folders are synced once they hold them all.
    static std::vector<Pending> PublishAll(std::vector<Pending> durable, const Finished& finished);
    // The folders that could not be made durable, each with its errno.
    static std::vector<std::pair<QByteArray, int>>
    SyncFolders(const std::vector<Pending>& published);
};

std::vector<FileMover::Batch::Pending> FileMover::Batch::SyncData(std::vector<Pending> waiting,
                                                                  const Finished& finished)
{
    std::vector<dev_t> synced;
    std::vector<Pending> durable;
    for (Pending& move : waiting) {
        FileStatus copy{};
        bool done = posix::Fstat(move.file->fd(), &copy) == 0 && Contains(synced, copy.st_dev);
        if (!done && SyncfsWritesData(move.file->fd()) && posix::Syncfs(move.file->fd()) == 0) {
            synced.push_back(copy.st_dev);
            done = true;
        }
        if (!done && posix::Fsync(move.file->fd()) != 0) {
            const int error = LastErrno();
            if (move.published)
                posix::Unlink(move.target.constData());
            finished(move.index, {error});
            continue;
        }
        durable.push_back(std::move(move));
    }
    return durable;
}

std::vector<FileMover::Batch::Pending> FileMover::Batch::PublishAll(std::vector<Pending> durable,
                                                                    const Finished& finished)
{
    std::vector<Pending> published;
    for (Pending& move : durable) {
        OpResult result = move.published ? OpResult{} : move.file->Publish(move.target, false);
        if (result.ok()) {
            result = move.file->Close();
            if (!result.ok())
                posix::Unlink(move.target.constData());
        }
        if (!result.ok()) {
            finished(move.index, result);
            continue;
        }
        published.push_back(std::move(move));
    }
    return published;
}

std::vector<std::pair<QByteArray, int>>
FileMover::Batch::SyncFolders(const std::vector<Pending>& published)
{
    std::vector<QByteArray> folders;
    std::vector<std::pair<QByteArray, int>> failed;
    for (const Pending& move : published) {
        if (Contains(folders, move.targetFolder))
            continue;
        folders.push_back(move.targetFolder);
        Descriptor folder(posix::Open(move.targetFolder.constData(), O_RDONLY | O_DIRECTORY));
        if (!folder.valid() || posix::Fsync(folder.get()) != 0)
            failed.emplace_back(move.targetFolder, LastErrno());
    }
    return failed;
}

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
    // A link is no chapter: renaming it would leave the book a link to
    // somewhere else. Its data is copied instead, as across filesystems.
    if (!S_ISLNK(entry.st_mode)) {
        if (!S_ISREG(entry.st_mode))
            return finished_(index, {S_ISDIR(entry.st_mode) ? EISDIR : EINVAL});
        const int renamed = posix::RenameNoReplace(from, to);
        if (renamed != EXDEV)
            return finished_(index, {renamed});
    }

    Batch::Pending move{index, from, to, posix::FolderOf(to), {}, nullptr, false};
    Descriptor in;
    if (const OpResult opened = posix::OpenRegular(from, in, move.before); !opened.ok())
        return finished_(index, opened);
    move.file = std::make_unique<PendingFile>(move.targetFolder);
    if (const OpResult filled =
            posix::FillPending(*move.file, in.get(), move.before, true, chunkDone);
        !filled.ok())
        return finished_(index, filled);
    // A named temporary file leaves a free slot in the folder when renamed,
    // which FAT and exFAT fill with the next new entry: with several waiting
    // at once the card's directory order (the player's order) would be
    // shuffled. So it takes its final name at once; its source still waits
    // for the batch's sync.
    if (move.file->named()) {
        if (const OpResult published = move.file->Publish(to, false); !published.ok())
            return finished_(index, published);
        move.published = true;
    }
    batch_->bytes += move.before.st_size;
    batch_->moves.push_back(std::move(move));
    if (batch_->moves.size() >= BatchFiles() || batch_->bytes >= kBatchBytes)
        Finish();
}

void FileMover::Finish()
{
    std::vector<Batch::Pending> moves = std::exchange(batch_->moves, {});
    batch_->bytes = 0;
    if (moves.empty())
        return;

    const std::vector<Batch::Pending> published =
        Batch::PublishAll(Batch::SyncData(std::move(moves), finished_), finished_);
    const std::vector<std::pair<QByteArray, int>> failedFolders = Batch::SyncFolders(published);

    // Only now may a source go, and only the one that was copied. Every
    // source is looked at before any goes: two names of one file (hard
    // links) in a batch would otherwise see the first unlink change the
    // other's change time.
    enum class Verdict
    {
        RemoveSource,
        KeepCopy, // the source was deleted meanwhile: our copy is all that is left of it
        Withdraw,
    };
    std::vector<std::pair<Verdict, int>> verdicts;
    verdicts.reserve(published.size());
    for (const Batch::Pending& move : published) {
        const auto folderFailure =
            std::find_if(failedFolders.begin(), failedFolders.end(),
                         [&](const auto& failed) { return failed.first == move.targetFolder; });
        FileStatus after{};
        if (folderFailure != failedFolders.end())
            verdicts.emplace_back(Verdict::Withdraw, folderFailure->second);
        else if (posix::Stat(move.source.constData(), &after) != 0)
            verdicts.emplace_back(errno == ENOENT ? Verdict::KeepCopy : Verdict::Withdraw,
                                  LastErrno());
        else if (!Unchanged(move.before, after))
            // A source written to while we copied keeps its new data; our copy goes.
            verdicts.emplace_back(Verdict::Withdraw, EBUSY);
        else
            verdicts.emplace_back(Verdict::RemoveSource, 0);
    }
    for (std::size_t i = 0; i < published.size(); ++i) {
        const Batch::Pending& move = published[i];
        switch (verdicts[i].first) {
        case Verdict::KeepCopy:
            finished_(move.index, {});
            break;
        case Verdict::Withdraw:
            posix::Unlink(move.target.constData());
            finished_(move.index, {verdicts[i].second});
            break;
        case Verdict::RemoveSource:
            finished_(move.index, {posix::Unlink(move.source.constData()) == 0 ? 0 : LastErrno()});
            break;
        }
    }
}

} // namespace tallyfold
