// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/listing/FolderListing.h"
#include "services/names/FileNames.h"
#include "services/platform/LastErrno.h"
#include "services/platform/PosixCalls.h"
#include "services/platform/PosixFile_posix.h"

#include <cerrno>
#include <memory>

namespace tallyfold {

namespace {

struct CloseDirStream
{
    void operator()(DIR* dir) const { posix::CloseDir(dir); }
};
using DirStream = std::unique_ptr<DIR, CloseDirStream>;

// The entry's kind: it comes with the name on most filesystems; only one
// that does not say needs a look of its own.
unsigned char KindOf(int dirFd, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    posix::FileStatus info{};
    if (posix::LstatAt(dirFd, entry.d_name, &info) != 0)
        return DT_UNKNOWN;
    switch (info.st_mode & S_IFMT) {
    case S_IFREG:
        return DT_REG;
    case S_IFDIR:
        return DT_DIR;
    case S_IFLNK:
        return DT_LNK;
    default:
        return DT_UNKNOWN;
    }
}

} // namespace

Result<FolderEntries> ListFolderEntries(const QString& folder)
{
    using Listing = Result<FolderEntries>;
    posix::Descriptor fd(posix::OpenDir(posix::Native(folder).constData()));
    if (!fd.valid())
        return Listing::Failure(LastErrno());
    const DirStream dir(posix::FdOpenDir(fd.get()));
    if (!dir)
        return Listing::Failure(LastErrno());
    const int dirFd = fd.get();
    (void)fd.release(); // the stream closes it

    // readdir hands each name's bytes as they are on disk; QDir would decode
    // them and lose a name that is not UTF-8.
    FolderEntries entries;
    errno = 0;
    while (const dirent* entry = posix::ReadDir(dir.get())) {
        if (entry->d_name[0] == '.') {
            errno = 0;
            continue;
        }
        const QString name = FileNameFromBytes(QByteArray(entry->d_name));
        switch (KindOf(dirFd, *entry)) {
        case DT_REG:
            entries.files.append(name);
            break;
        case DT_DIR:
            entries.folders.append(name);
            break;
        case DT_LNK: {
            posix::FileStatus target{};
            const bool toFolder =
                posix::FstatAt(dirFd, entry->d_name, &target) == 0 && S_ISDIR(target.st_mode);
            (toFolder ? entries.folderLinks : entries.links).append(name);
            break;
        }
        default:
            break;
        }
        errno = 0;
    }
    if (errno != 0)
        return Listing::Failure(errno);
    return entries;
}

} // namespace tallyfold
