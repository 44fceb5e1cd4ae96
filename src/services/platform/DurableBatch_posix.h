// SPDX-License-Identifier: GPL-3.0-or-later
// Written files made durable in batches, as the copy and the move across
// filesystems both need before they tell a file arrived.
#pragma once

#include "services/platform/PosixFile_posix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tallyfold::posix {

// Files written in full that wait for their data and their names to reach
// the medium. A batch costs one fsync-family call a filesystem and a folder,
// not two a file: on a memory card each of those calls takes milliseconds.
// Where a sync of the whole filesystem reaches the medium, a file's
// descriptor is closed as soon as it joins: the sync needs only one
// descriptor of that filesystem, opened before the batch's first write, so
// that it reports any write of the batch that failed. Elsewhere (FUSE) each
// file is fsynced, and waits open.
class DurableBatch
{
public:
    // With replace a file takes its name over what stands there; without, an
    // existing name makes it fail (EEXIST).
    explicit DurableBatch(bool replace) : replace_(replace) {}

    // Takes a filled file for target, bytes long. One with a temporary name
    // takes target at once: a named temporary file leaves a free slot in the
    // folder when renamed, which FAT and exFAT fill with the next new entry,
    // so with several waiting the card's directory order (the player's
    // order) would be shuffled. An unnamed one that waits closed gets a
    // temporary name. Fails as that naming or closing fails; the file is not
    // taken then.
    OpResult Add(std::unique_ptr<PendingFile> file, const QByteArray& target, std::int64_t bytes);
    // Takes a file that stands under its name already (an earlier run's copy),
    // to be made durable with the rest.
    OpResult AddInPlace(const QByteArray& target);

    bool empty() const { return files_.empty(); }
    // Whether the batch should wait no longer: it holds what waits in the
    // page cache, and a descriptor a file that waits open.
    bool Full() const;

    // Makes every file's data durable (one syncfs a filesystem where that
    // reaches the medium, else the file's own fsync), gives each its name,
    // closes it and syncs each folder once. The outcome of each file, in the
    // order they were added: 0 when its data and name are on the medium, else
    // the errno, and its name is gone again. A failed syncfs fails every file
    // of its filesystem. The batch is empty after.
    std::vector<int> Flush();

private:
    struct Waiting
    {
        std::unique_ptr<PendingFile> file; // none for a file in place
        QByteArray target;
        QByteArray folder;
        bool published = false;
        int error = 0;
        Descriptor inPlace;
        std::size_t volume = 0; // in volumes_

        int fd() const { return file ? file->fd() : inPlace.get(); }
        bool open() const { return fd() >= 0; }
        OpResult Close() { return file ? file->Close() : Outcome(inPlace.close()); }
    };
    // A filesystem the batch writes to.
    struct Volume
    {
        dev_t device;
        bool syncedWhole; // by one syncfs, through the descriptor of files_[first]
        std::size_t first;
        int error = 0;
    };

    OpResult Take(Waiting waiting, std::int64_t bytes);
    void SyncData();
    void PublishAll();
    void SyncFolders();

    bool replace_;
    std::vector<Waiting> files_;
    std::vector<Volume> volumes_;
    std::size_t open_ = 0; // files that wait open
    std::int64_t bytes_ = 0;
};

} // namespace tallyfold::posix
