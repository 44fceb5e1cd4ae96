// SPDX-License-Identifier: GPL-3.0-or-later
// FileCopier and CopyFileReplacing: whole-file copies whose targets never
// hold a partial file, told as arrived once they are on the medium.
#pragma once

#include "services/platform/Result.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace tallyfold {

// What a copy writes in place of its source's first and last bytes (the
// tags rewritten); the bytes between are copied as they are. An empty edit
// is a plain copy, byte for byte.
struct CopyEdit
{
    QByteArray head;
    qint64 headReplaced = 0;
    QByteArray tail;
    qint64 tailReplaced = 0;

    bool empty() const
    {
        return head.isEmpty() && tail.isEmpty() && headReplaced == 0 && tailReplaced == 0;
    }
    // The length of a copy of a source of sourceSize bytes.
    qint64 CopyLength(qint64 sourceSize) const
    {
        return head.size() + (sourceSize - headReplaced - tailReplaced) + tail.size();
    }
};

// Called between chunks of a long copy, so that a window can repaint.
using ChunkDone = std::function<void()>;

// Told the outcome of each file of a batch, possibly only at a later file or
// at Finish.
using FileDone = std::function<void(int index, OpResult result)>;

// Copies files over their targets, each as CopyFileReplacing does, and makes
// the copies durable in batches, as FileMover does: a copy is told as arrived
// only once its data and its name are on the medium, so that a card pulled
// after the run holds what the run said.
class FileCopier
{
public:
    explicit FileCopier(FileDone finished);
    ~FileCopier(); // finishes what is pending
    FileCopier(const FileCopier&) = delete;
    FileCopier& operator=(const FileCopier&) = delete;

    // With an edit, a source shorter than the bytes it replaces fails with
    // EINVAL and leaves nothing.
    void Copy(int index, const QString& source, const QString& target,
              const ChunkDone& chunkDone = {}, const CopyEdit& edit = {});
    // An earlier run's copy, standing at target already: told as arrived
    // once it is durable, with the batch.
    void KeepInPlace(int index, const QString& target);
    // Completes every pending copy; each has been reported when it returns.
    void Finish();

private:
    struct Batch;
    std::unique_ptr<Batch> batch_;
    FileDone finished_;
};

// Copies source over target, replacing it. The data goes to an unnamed (or,
// where the filesystem lacks that, a temporary) file in the target's folder
// that gets the target's name only when complete, so target never holds a
// partial file; nothing is left behind on failure. A source that is a link
// is not followed (ELOOP); one that is no regular file fails at once (EINVAL).
// The copy gets the default mode (umask) and, where the filesystem keeps one,
// the source's modification time. It is durable when the call returns.
OpResult CopyFileReplacing(const QString& source, const QString& target,
                           const ChunkDone& chunkDone = {}, const CopyEdit& edit = {});

} // namespace tallyfold
