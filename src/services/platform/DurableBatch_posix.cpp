// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/DurableBatch_posix.h"

#include "services/platform/LastErrno.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/platform/PosixCalls.h"

#include <algorithm>
#include <fcntl.h>

namespace tallyfold::posix {

namespace {

// syncfs on FUSE reaches the server only when it implements it, and is a
// silent no-op otherwise (exfat-fuse, fusefat): there each file is fsynced.
bool SyncfsWritesData(int fd)
{
    const long type = FilesystemType(fd);
    return type != -1 && type != kFuseMagic;
}

// A batch of files that wait open stays within the descriptors to spare.
constexpr std::size_t kBatchFiles = 1000;
// A sync of a whole filesystem waits for at most this much data: on a card
// that writes 10-20 MB/s a few seconds, in which the run cannot stop nor the
// window repaint, while its two sync calls cost about 1% of the writing.
constexpr std::int64_t kBatchBytes = std::int64_t(64) << 20;

std::size_t BatchFiles()
{
    static const std::size_t files =
        std::min<std::size_t>(kBatchFiles, std::size_t(OpenFilesToSpare()));
    return files;
}

} // namespace

OpResult DurableBatch::Add(std::unique_ptr<PendingFile> file, const QByteArray& target,
                           std::int64_t bytes)
{
    Waiting waiting{std::move(file), target, FolderOf(target), false, 0, Descriptor(), 0};
    if (waiting.file->named()) {
        if (const OpResult published = waiting.file->Publish(target, replace_); !published.ok())
            return published;
        waiting.published = true;
    }
    return Take(std::move(waiting), bytes);
}

OpResult DurableBatch::AddInPlace(const QByteArray& target)
{
    Descriptor file(Open(target.constData(), O_RDONLY | O_NONBLOCK));
    if (!file.valid())
        return {LastErrno()};
    return Take({nullptr, target, FolderOf(target), true, 0, std::move(file), 0}, 0);
}

OpResult DurableBatch::Take(Waiting waiting, std::int64_t bytes)
{
    // A copy that fails to join takes its name back; an earlier run's keeps it.
    const auto refused = [&waiting](int error) {
        if (waiting.file && waiting.published)
            Unlink(waiting.target.constData());
        return OpResult{error};
    };
    FileStatus info{};
    if (Fstat(waiting.fd(), &info) != 0)
        return refused(LastErrno());
    auto volume = std::find_if(volumes_.begin(), volumes_.end(),
                               [&](const Volume& seen) { return seen.device == info.st_dev; });
    if (volume == volumes_.end())
        volume = volumes_.insert(volumes_.end(),
                                 {info.st_dev, SyncfsWritesData(waiting.fd()), files_.size(), 0});
    waiting.volume = std::size_t(volume - volumes_.begin());
    // The first file of a filesystem keeps its descriptor for the sync: it
    // was opened before any write of the batch.
    const bool waitsOpen = !volume->syncedWhole || volume->first == files_.size();
    if (!waitsOpen) {
        OpResult closed =
            waiting.file && !waiting.published ? waiting.file->NameTemporarily() : OpResult{};
        if (closed.ok())
            closed = waiting.Close();
        if (!closed.ok())
            return refused(closed.error);
    }
    open_ += waitsOpen ? 1 : 0;
    bytes_ += bytes;
    files_.push_back(std::move(waiting));
    return {};
}

bool DurableBatch::Full() const
{
    return open_ >= BatchFiles() || bytes_ >= kBatchBytes;
}

std::vector<int> DurableBatch::Flush()
{
    SyncData();
    PublishAll();
    SyncFolders();
    std::vector<int> outcomes;
    outcomes.reserve(files_.size());
    for (const Waiting& waiting : files_)
        outcomes.push_back(waiting.error);
    files_.clear();
    volumes_.clear();
    open_ = 0;
    bytes_ = 0;
    return outcomes;
}

void DurableBatch::SyncData()
{
    for (Volume& volume : volumes_) {
        if (volume.syncedWhole && Syncfs(files_[volume.first].fd()) != 0)
            volume.error = LastErrno();
    }
    for (Waiting& waiting : files_) {
        const Volume& volume = volumes_[waiting.volume];
        if (volume.syncedWhole)
            waiting.error = volume.error;
        else if (Fsync(waiting.fd()) != 0)
            waiting.error = LastErrno();
        if (waiting.error != 0 && waiting.published)
            Unlink(waiting.target.constData());
    }
}

void DurableBatch::PublishAll()
{
    for (Waiting& waiting : files_) {
        if (waiting.error != 0)
            continue;
        OpResult result =
            waiting.published ? OpResult{} : waiting.file->Publish(waiting.target, replace_);
        waiting.published = waiting.published || result.ok();
        if (result.ok() && waiting.open()) {
            result = waiting.Close();
            if (!result.ok())
                Unlink(waiting.target.constData());
        }
        waiting.error = result.error;
    }
}

void DurableBatch::SyncFolders()
{
    std::vector<std::pair<QByteArray, int>> folders; // each folder once, with its sync's errno
    for (Waiting& waiting : files_) {
        if (waiting.error != 0)
            continue;
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [&](const auto& seen) { return seen.first == waiting.folder; });
        if (folder == folders.end()) {
            const Descriptor opened(Open(waiting.folder.constData(), O_RDONLY | O_DIRECTORY));
            const bool synced = opened.valid() && Fsync(opened.get()) == 0;
            folder = folders.insert(folders.end(), {waiting.folder, synced ? 0 : LastErrno()});
        }
        if (folder->second != 0) {
            Unlink(waiting.target.constData());
            waiting.error = folder->second;
        }
    }
}

} // namespace tallyfold::posix
