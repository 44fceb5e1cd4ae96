// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files: written in one piece, read in one piece, made durable, removed.
#pragma once

#include "services/platform/Result.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace tallyfold {

enum class Durability
{
    Cached, // as the system writes it back, in its own time
    Synced, // on the medium, with its name, before the call returns
};

// The access rights (POSIX mode) of a file written anew.
enum class Rights
{
    Default, // a new file's, from the umask
    Kept,    // those of the file replaced, when there is one (POSIX only: on
             // Windows a file takes its folder's)
};

// Writes bytes as the whole new content of target, the way a copy is made:
// through a file of ours in target's folder that then replaces target. A
// link standing at target's name is replaced, never followed.
OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes,
                            Durability durability = Durability::Cached,
                            Rights rights = Rights::Default);

// Whether a link standing at a file's name is read through or refused.
enum class Links
{
    Follow,
    Refuse,
};

// The whole content of a file that is outside input (a settings file, a
// plan on the card), read only when it is a regular file of at most limit
// bytes: a FIFO, a device or a link to one is never waited on nor read
// endlessly. Fails with ENOENT when there is none, EISDIR for a folder,
// EINVAL for anything else that is no regular file, EFBIG when it holds more
// than limit bytes, ELOOP for a link under Links::Refuse, else the errno of
// the open or the read. Other programs may hold the file open meanwhile.
Result<QByteArray> ReadBoundedFile(const QString& path, qint64 limit, Links links);

// The two ends of a file, where a large file keeps what describes it (a
// source's tags), read without reading what lies between.
struct FileEnds
{
    qint64 size = 0;
    QByteArray head; // the first bytes
    QByteArray tail; // the last bytes (may overlap head in a short file)
};

// How many bytes from the start are wanted, given the first ones read; more
// than the file holds reads to its end.
using HeadLength = std::function<qint64(const QByteArray& first)>;

// Reads probe bytes from a regular file's start (links followed), then up to
// headLength(those) bytes in all, and its last tail bytes. A FIFO or device
// fails with EINVAL and is never waited on; else the errno of the open or a
// read.
Result<FileEnds> ReadFileEnds(const QString& path, qint64 probe, const HeadLength& headLength,
                              qint64 tail);

// Makes an existing file's data and its name in its folder durable.
OpResult MakeDurable(const QString& path);

// Removes one file (a link itself, not what it leads to).
OpResult RemoveFile(const QString& path);

} // namespace tallyfold
