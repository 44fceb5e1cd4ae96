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

OpResult DurableBatch::Add(std::unique_ptr<PendingFile> file, const QByteArray& target,
                           std::int64_t bytes)
{
    Waiting waiting{std::move(file), target, FolderOf(target), false, 0, Descriptor()};
    if (waiting.file->named()) {
        if (const OpResult published = waiting.file->Publish(target, replace_); !published.ok())
            return published;
        waiting.published = true;
    }
    bytes_ += bytes;
    files_.push_back(std::move(waiting));
    return {};
}

OpResult DurableBatch::AddInPlace(const QByteArray& target)
{
    Descriptor file(Open(target.constData(), O_RDONLY | O_NONBLOCK));
    if (!file.valid())
        return {LastErrno()};
    files_.push_back({nullptr, target, FolderOf(target), true, 0, std::move(file)});
    return {};
}

bool DurableBatch::Full() const
{
    return files_.size() >= BatchFiles() || bytes_ >= kBatchBytes;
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
    bytes_ = 0;
    return outcomes;
}

void DurableBatch::SyncData()
{
    std::vector<dev_t> synced;
    for (Waiting& waiting : files_) {
        const int fd = waiting.fd();
        FileStatus copy{};
        bool done = Fstat(fd, &copy) == 0 && Contains(synced, copy.st_dev);
        if (!done && SyncfsWritesData(fd) && Syncfs(fd) == 0) {
            synced.push_back(copy.st_dev);
            done = true;
        }
        if (!done && Fsync(fd) != 0) {
            waiting.error = LastErrno();
            if (waiting.published)
                Unlink(waiting.target.constData());
        }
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
        if (result.ok()) {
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
