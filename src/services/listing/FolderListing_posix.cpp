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

// The entries of folder of one kind (links followed), dot names left out.
Result<QStringList> ListOfKind(const QString& folder, mode_t kind)
{
    using Listing = Result<QStringList>;
    posix::Descriptor fd(posix::OpenDir(posix::Native(folder).constData()));
    if (!fd.valid())
        return Listing::Failure(LastErrno());
    const DirStream dir(posix::FdOpenDir(fd.get()));
    if (!dir)
        return Listing::Failure(LastErrno());
    const int dirFd = fd.get();
    (void)fd.release(); // the stream closes it

    const unsigned char entryType = kind == S_IFDIR ? DT_DIR : DT_REG;
    // readdir hands each name's bytes as they are on disk; QDir would decode
    // them and lose a name that is not UTF-8.
    QStringList names;
    errno = 0;
    while (const dirent* entry = posix::ReadDir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        // The entry's type comes with it on most filesystems; only a link
        // (or a filesystem that does not say) needs a stat to see its target.
        bool wanted = entry->d_type == entryType;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            posix::FileStatus info{};
            wanted =
                posix::FstatAt(dirFd, entry->d_name, &info) == 0 && (info.st_mode & S_IFMT) == kind;
        }
        if (wanted)
            names.append(FileNameFromBytes(QByteArray(entry->d_name)));
        errno = 0;
    }
    if (errno != 0)
        return Listing::Failure(errno);
    return names;
}

} // namespace

Result<QStringList> ListRegularFiles(const QString& folder)
{
    return ListOfKind(folder, S_IFREG);
}

Result<QStringList> ListSubfolders(const QString& folder)
{
    return ListOfKind(folder, S_IFDIR);
}

} // namespace tallyfold
