// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileNames.h"
#include "services/FileOps.h"
#include "services/PosixCalls.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

constexpr size_t kRangeChunk = size_t(64) << 20;     // well below the 1 GiB kernel cap
constexpr size_t kBufferSize = size_t(1) << 20;      // read/write fallback
constexpr size_t kFallbackReport = size_t(64) << 20; // ChunkDone interval for the fallback

QByteArray Native(const QString& path)
{
    return FileNameToBytes(path);
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                posix::Close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            posix::Close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a delayed write error is seen.
    int close()
    {
        const int result = posix::Close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

using FileStatus = struct stat;

int LastError()
{
    return errno != 0 ? errno : EIO;
}

bool CopyRangeUnsupported(int error)
{
    // EXDEV across filesystems on current kernels; the rest where the
    // filesystem or kernel lacks it.
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
           error == EBADF;
}

OpResult CopyByReadWrite(int in, int out, const ChunkDone& chunkDone)
{
    std::vector<char> buffer(kBufferSize);
    size_t sinceReport = 0;
    for (;;) {
        const ssize_t got = posix::Read(in, buffer.data(), buffer.size());
        if (got < 0)
            return {LastError()};
        if (got == 0)
            return {};
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = posix::Write(out, buffer.data() + done, size_t(got - done));
            if (put < 0)
                return {LastError()};
            done += put;
        }
        sinceReport += size_t(got);
        if (chunkDone && sinceReport >= kFallbackReport) {
            sinceReport = 0;
            chunkDone();
        }
    }
}

bool SendFileUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS;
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
            const int error = LastError();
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
// it, sendfile still keeps the data in the kernel; read and write last.
OpResult CopyData(int in, int out, off_t size, const ChunkDone& chunkDone)
{
    const auto byReadWrite = [&] { return CopyByReadWrite(in, out, chunkDone); };
    const auto bySendFile = [&] {
        return CopyInKernel(in, out, size, posix::SendFile, SendFileUnsupported, byReadWrite,
                            chunkDone);
    };
    return CopyInKernel(in, out, size, posix::CopyFileRange, CopyRangeUnsupported, bySendFile,
                        chunkDone);
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Mode and times are kept where the filesystem can hold them; FAT and exFAT
// refuse them, and the data matters more.
bool IgnorableAttributeError(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

OpResult BestEffort(int result)
{
    if (result == 0 || IgnorableAttributeError(errno))
        return {};
    return {LastError()};
}

// Renames from to to without ever replacing to. RENAME_NOREPLACE where the
// filesystem has it; where it is refused (FUSE, old kernels), link + unlink;
// where hard links are refused too (FAT, exFAT), a rename after checking that
// the name is free: only a run of ours writes numbered names in a book folder.
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (posix::RenameNoReplace(from.constData(), to.constData()) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return LastError();
    if (posix::Link(from.constData(), to.constData()) == 0)
        return posix::Unlink(from.constData()) == 0 ? 0 : LastError();
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return LastError();
    FileStatus existing{};
    if (posix::Lstat(to.constData(), &existing) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return LastError();
    return posix::Rename(from.constData(), to.constData()) == 0 ? 0 : LastError();
}

// A file being written in the target's folder: unnamed (O_TMPFILE) where the
// filesystem allows it, so that a killed run leaves nothing behind; else
// under a temporary name of ours. Either way it gets the default mode.
class PendingFile
{
public:
    explicit PendingFile(const QString& folder) : folder_(Native(folder))
    {
        fd_ = Descriptor(posix::OpenUnnamed(folder_.constData(), 0666));
        if (!fd_.valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            fd_ = CreateNamed(tempPath_);
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile()
    {
        if (!tempPath_.isEmpty())
            posix::Unlink(tempPath_.constData());
    }

    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    // Whether the file has a (temporary) name in the folder already.
    bool named() const { return !tempPath_.isEmpty(); }

    // Gives the file its final name. Without replace an existing target
    // makes it fail with EEXIST; with replace the target is swapped
    // atomically by rename.
    OpResult Publish(const QByteArray& target, bool replace)
    {
        if (tempPath_.isEmpty()) {
            if (posix::LinkFd(fd_.get(), target.constData()) == 0)
                return {};
            if (errno != EEXIST || !replace)
                return {LastError()};
            // Name the unnamed file first, then rename it over the target.
            if (!LinkUnderTemporaryName())
                return {LastError()};
        }
        if (replace) {
            if (posix::Rename(tempPath_.constData(), target.constData()) != 0)
                return {LastError()};
        } else if (const int error = RenameNoReplace(tempPath_, target); error != 0) {
            return {error};
        }
        tempPath_.clear();
        return {};
    }

    // Closes the descriptor now, so that a delayed write error is seen.
    int Close() { return fd_.close(); }

private:
    Descriptor CreateNamed(QByteArray& path) const
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path = NextTemporaryName();
            Descriptor fd(posix::Open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666));
            if (fd.valid())
                return fd;
            if (errno != EEXIST)
                break;
        }
        path.clear();
        return Descriptor();
    }

    bool LinkUnderTemporaryName()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray path = NextTemporaryName();
            if (posix::LinkFd(fd_.get(), path.constData()) == 0) {
                tempPath_ = path;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QByteArray NextTemporaryName() const
    {
        static const QByteArray process = QByteArray::number(::getpid()) + '-';
        static unsigned serial = 0;
        return folder_ + '/' + kTemporaryPrefix + process + QByteArray::number(++serial);
    }

    QByteArray folder_;
    QByteArray tempPath_;
    Descriptor fd_;
};

// The source's times on the finished copy.
OpResult KeepTimes(int out, const FileStatus& source)
{
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return BestEffort(posix::Futimens(out, times));
}

// Opens a source for reading. O_NONBLOCK: a FIFO or device put in its place
// must fail the file, not hang the run; links are followed, so a link gives
// the data it leads to.
OpResult OpenRegular(const QByteArray& path, Descriptor& fd, FileStatus& info)
{
    fd = Descriptor(posix::Open(path.constData(), O_RDONLY | O_NONBLOCK));
    if (!fd.valid())
        return {LastError()};
    if (posix::Fstat(fd.get(), &info) != 0)
        return {LastError()};
    if (S_ISDIR(info.st_mode))
        return {EISDIR};
    if (!S_ISREG(info.st_mode))
        return {EINVAL};
    return {};
}

// Fills a pending file from source with the source's times (and, for a
// move, its mode).
OpResult FillPending(PendingFile& out, int in, const FileStatus& source, bool keepMode,
                     const ChunkDone& chunkDone)
{
    if (!out.valid())
        return {LastError()};
    if (const OpResult copied = CopyData(in, out.fd(), source.st_size, chunkDone); !copied.ok())
        return copied;
    if (keepMode) {
        if (const OpResult mode = BestEffort(posix::Fchmod(out.fd(), source.st_mode & 07777));
            !mode.ok())
            return mode;
    }
    return KeepTimes(out.fd(), source);
}

// Gives a finished file its final name, replacing what stood there, and
// takes it back when closing reveals a delayed write error.
OpResult Finalize(PendingFile& out, const QByteArray& target)
{
    if (const OpResult published = out.Publish(target, true); !published.ok())
        return published;
    if (out.Close() != 0) {
        const int error = LastError();
        posix::Unlink(target.constData());
        return {error};
    }
    return {};
}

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
    constexpr long kFuseMagic = 0x65735546;
    const long type = posix::FilesystemType(fd);
    return type != -1 && type != kFuseMagic;
}

// A batch that costs one fsync-family call a filesystem and a folder, not
// two a file: on a memory card each of those calls takes milliseconds.
constexpr std::size_t kBatchFiles = 100;
constexpr std::int64_t kBatchBytes = std::int64_t(64) << 20;

} // namespace

// Copies waiting to be made durable, published and have their sources removed.
struct FileMover::Batch
{
    struct Pending
    {
        int index;
        QByteArray source;
        QByteArray target;
        QString targetFolder;
        FileStatus before;
        std::unique_ptr<PendingFile> file;
        bool published = false;
    };
    std::vector<Pending> moves;
    std::int64_t bytes = 0;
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
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    FileStatus entry{};
    if (posix::Lstat(from.constData(), &entry) != 0)
        return finished_(index, {LastError()});
    // A link is no chapter: renaming it would leave the book a link to
    // somewhere else. Its data is copied instead, as across filesystems.
    if (!S_ISLNK(entry.st_mode)) {
        if (!S_ISREG(entry.st_mode))
            return finished_(index, {S_ISDIR(entry.st_mode) ? EISDIR : EINVAL});
        const int renamed = RenameNoReplace(from, to);
        if (renamed != EXDEV)
            return finished_(index, {renamed});
    }

    Batch::Pending move{index, from, to, FolderOf(target), {}, nullptr, false};
    Descriptor in;
    if (const OpResult opened = OpenRegular(from, in, move.before); !opened.ok())
        return finished_(index, opened);
    move.file = std::make_unique<PendingFile>(move.targetFolder);
    if (const OpResult filled = FillPending(*move.file, in.get(), move.before, true, chunkDone);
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
    if (batch_->moves.size() >= kBatchFiles || batch_->bytes >= kBatchBytes)
        Finish();
}

void FileMover::Finish()
{
    std::vector<Batch::Pending> moves = std::move(batch_->moves);
    batch_->moves.clear();
    batch_->bytes = 0;
    if (moves.empty())
        return;

    // The data first: one syncfs per filesystem, a file's own fsync where
    // that is refused.
    std::vector<dev_t> synced;
    std::vector<Batch::Pending> durable;
    for (Batch::Pending& move : moves) {
        FileStatus copy{};
        bool done = posix::Fstat(move.file->fd(), &copy) == 0 &&
                    std::find(synced.begin(), synced.end(), copy.st_dev) != synced.end();
        if (!done && SyncfsWritesData(move.file->fd()) && posix::Syncfs(move.file->fd()) == 0) {
            synced.push_back(copy.st_dev);
            done = true;
        }
        if (!done && posix::Fsync(move.file->fd()) != 0) {
            const int error = LastError();
            if (move.published)
                posix::Unlink(move.target.constData());
            finished_(move.index, {error});
            continue;
        }
        durable.push_back(std::move(move));
    }

    // Then the names; each target folder made durable once they are all in it.
    std::vector<Batch::Pending> published;
    for (Batch::Pending& move : durable) {
        OpResult result = move.published ? OpResult{} : move.file->Publish(move.target, false);
        if (result.ok() && move.file->Close() != 0) {
            result = {LastError()};
            posix::Unlink(move.target.constData());
        }
        if (!result.ok()) {
            finished_(move.index, result);
            continue;
        }
        published.push_back(std::move(move));
    }
    std::vector<QString> folders;
    std::vector<QString> failedFolders;
    int folderError = 0;
    for (const Batch::Pending& move : published) {
        if (std::find(folders.begin(), folders.end(), move.targetFolder) != folders.end())
            continue;
        folders.push_back(move.targetFolder);
        Descriptor folder(
            posix::Open(Native(move.targetFolder).constData(), O_RDONLY | O_DIRECTORY));
        if (!folder.valid() || posix::Fsync(folder.get()) != 0) {
            folderError = LastError();
            failedFolders.push_back(move.targetFolder);
        }
    }

    // Only now may a source go, and only the one that was copied.
    for (Batch::Pending& move : published) {
        const auto withdraw = [&](int error) {
            posix::Unlink(move.target.constData());
            finished_(move.index, {error});
        };
        if (std::find(failedFolders.begin(), failedFolders.end(), move.targetFolder) !=
            failedFolders.end()) {
            withdraw(folderError);
            continue;
        }
        FileStatus after{};
        if (posix::Stat(move.source.constData(), &after) != 0) {
            // Deleted meanwhile: our copy is all that is left of it, so it stays.
            if (errno == ENOENT) {
                finished_(move.index, {});
                continue;
            }
            withdraw(LastError());
            continue;
        }
        if (!Unchanged(move.before, after)) {
            // A source written to while we copied keeps its new data; our copy goes.
            withdraw(EBUSY);
            continue;
        }
        finished_(move.index, {posix::Unlink(move.source.constData()) == 0 ? 0 : LastError()});
    }
}

OpResult CopyFileReplacing(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    Descriptor in;
    FileStatus info{};
    if (const OpResult opened = OpenRegular(Native(source), in, info); !opened.ok())
        return opened;

    PendingFile out(FolderOf(target));
    if (const OpResult filled = FillPending(out, in.get(), info, false, chunkDone); !filled.ok())
        return filled;
    return Finalize(out, Native(target));
}

OpResult WriteFileReplacing(const QString& target, const QByteArray& bytes)
{
    PendingFile out(FolderOf(target));
    if (!out.valid())
        return {LastError()};
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put =
            posix::Write(out.fd(), bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0)
            return {LastError()};
        done += put;
    }
    return Finalize(out, Native(target));
}

OpResult MakeFolder(const QString& path)
{
    if (posix::Mkdir(Native(path).constData(), 0777) != 0)
        return {LastError()};
    return {};
}

OpResult RemoveEmptyFolder(const QString& path)
{
    if (posix::Rmdir(Native(path).constData()) != 0)
        return {LastError()};
    return {};
}

std::optional<std::int64_t> FileLength(const QString& path)
{
    FileStatus info{};
    if (posix::Stat(Native(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return std::int64_t(info.st_size);
}

bool OnSameFilesystem(const QString& a, const QString& b)
{
    FileStatus first{};
    FileStatus second{};
    if (posix::Stat(Native(a).constData(), &first) != 0 ||
        posix::Stat(Native(b).constData(), &second) != 0 || first.st_dev != second.st_dev)
        return false;
    // A bind mount shares st_dev with its filesystem, yet rename refuses to
    // cross it (EXDEV) and the move copies.
    unsigned long long firstMount = 0;
    unsigned long long secondMount = 0;
    if (posix::MountId(Native(a).constData(), &firstMount) != 0 ||
        posix::MountId(Native(b).constData(), &secondMount) != 0)
        return false;
    return firstMount == secondMount;
}

bool IsSameFile(const QString& a, const QString& b)
{
    FileStatus first{};
    FileStatus second{};
    return posix::Stat(Native(a).constData(), &first) == 0 &&
           posix::Stat(Native(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

FolderListing ListRegularFiles(const QString& folder)
{
    FolderListing listing;
    const int fd = posix::OpenDir(Native(folder).constData());
    if (fd < 0)
        return {{}, LastError()};
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        listing.error = LastError();
        posix::Close(fd);
        return listing;
    }
    // readdir hands each name's bytes as they are on disk; QDir would decode
    // them and lose a name that is not UTF-8.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // The entry's type comes with it on most filesystems; only a link
        // (or a filesystem that does not say) needs a stat to see its target.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            FileStatus info{};
            regular = ::fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            listing.names.append(FileNameFromBytes(QByteArray(entry->d_name)));
        errno = 0;
    }
    if (errno != 0)
        listing.error = errno;
    ::closedir(dir);
    return listing;
}

OpResult RemoveFile(const QString& path)
{
    if (posix::Unlink(Native(path).constData()) != 0)
        return {LastError()};
    return {};
}

} // namespace tallyfold
