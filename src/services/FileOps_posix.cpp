#include "services/FileOps.h"
#include "services/PosixCalls.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Only our own temporary files carry this prefix; the dot keeps them out of
// listings.
constexpr char kTemporaryPrefix[] = ".tallyfold-tmp-";

constexpr size_t kRangeChunk = size_t(64) << 20;     // well below the 1 GiB kernel cap
constexpr size_t kBufferSize = size_t(1) << 20;      // read/write fallback
constexpr size_t kFallbackReport = size_t(64) << 20; // ChunkDone interval for the fallback

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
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

// A file being written in the target's folder: unnamed (O_TMPFILE) where the
// filesystem allows it, so that a killed run leaves nothing behind; else
// under a temporary name of ours. Either way it gets the default mode.
class PendingFile
{
public:
    explicit PendingFile(const QString& folder) : folder_(Native(folder))
    {
        fd_ = Descriptor(posix::Open(folder_.constData(), O_TMPFILE | O_WRONLY, 0666));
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

    // Gives the file its final name. Without replace an existing target
    // makes it fail with EEXIST (link never replaces); with replace the
    // target is swapped atomically by rename.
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
        const int published = replace ? posix::Rename(tempPath_.constData(), target.constData())
                                      : posix::Link(tempPath_.constData(), target.constData());
        if (published != 0)
            return {LastError()};
        if (!replace)
            posix::Unlink(tempPath_.constData());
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
            if (fd.valid() || errno != EEXIST)
                return fd;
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
    if (posix::Futimens(out, times) != 0)
        return {LastError()};
    return {};
}

OpResult OpenRegular(const QByteArray& path, Descriptor& fd, FileStatus& info)
{
    fd = Descriptor(posix::Open(path.constData(), O_RDONLY));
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
    if (keepMode && posix::Fchmod(out.fd(), source.st_mode & 07777) != 0)
        return {LastError()};
    return KeepTimes(out.fd(), source);
}

bool Unchanged(const FileStatus& before, const FileStatus& after)
{
    return after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// The move across filesystems: copy into a pending file in the target
// folder, make it durable, publish it under the target name (never
// replacing), and only then remove an unchanged source.
OpResult MoveAcrossFilesystems(const QByteArray& source, const QByteArray& target,
                               const ChunkDone& chunkDone)
{
    Descriptor in;
    FileStatus before{};
    if (const OpResult opened = OpenRegular(source, in, before); !opened.ok())
        return opened;

    const QString targetFolder = FolderOf(QFile::decodeName(target));
    PendingFile out(targetFolder);
    if (const OpResult filled = FillPending(out, in.get(), before, true, chunkDone); !filled.ok())
        return filled;
    if (posix::Fsync(out.fd()) != 0)
        return {LastError()};
    if (const OpResult published = out.Publish(target, false); !published.ok())
        return published;
    auto withdraw = [&](int error) {
        posix::Unlink(target.constData());
        return OpResult{error};
    };
    if (out.Close() != 0)
        return withdraw(LastError());
    {
        Descriptor folder(posix::Open(Native(targetFolder).constData(), O_RDONLY | O_DIRECTORY));
        if (!folder.valid() || posix::Fsync(folder.get()) != 0)
            return withdraw(LastError());
    }

    // A source written to while we copied keeps its new data; our copy goes.
    FileStatus after{};
    if (posix::Stat(source.constData(), &after) != 0 || !Unchanged(before, after))
        return withdraw(EBUSY);
    if (posix::Unlink(source.constData()) != 0)
        return {LastError()};
    return {};
}

} // namespace

OpResult CopyFileReplacing(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    Descriptor in;
    FileStatus info{};
    if (const OpResult opened = OpenRegular(Native(source), in, info); !opened.ok())
        return opened;

    PendingFile out(FolderOf(target));
    if (const OpResult filled = FillPending(out, in.get(), info, false, chunkDone); !filled.ok())
        return filled;
    const QByteArray finalName = Native(target);
    if (const OpResult published = out.Publish(finalName, true); !published.ok())
        return published;
    if (out.Close() != 0) {
        const int error = LastError();
        posix::Unlink(finalName.constData());
        return {error};
    }
    return {};
}

OpResult MoveFileNoReplace(const QString& source, const QString& target, const ChunkDone& chunkDone)
{
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    if (posix::RenameNoReplace(from.constData(), to.constData()) == 0)
        return {};
    int error = LastError();
    if (error == EINVAL || error == ENOSYS) {
        // Filesystems without RENAME_NOREPLACE: link refuses an existing target too.
        if (posix::Link(from.constData(), to.constData()) == 0) {
            if (posix::Unlink(from.constData()) != 0)
                return {LastError()};
            return {};
        }
        error = LastError();
    }
    if (error == EXDEV)
        return MoveAcrossFilesystems(from, to, chunkDone);
    return {error};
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
    return posix::Stat(Native(a).constData(), &first) == 0 &&
           posix::Stat(Native(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

bool IsTemporaryName(const QString& name)
{
    return name.startsWith(QLatin1StringView(kTemporaryPrefix));
}

void RemoveStaleTemporaries(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1StringView(kTemporaryPrefix) + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (IsTemporaryName(name))
            posix::Unlink(Native(dir.filePath(name)).constData());
    }
}

} // namespace tallyfold
