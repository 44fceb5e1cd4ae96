// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunFolders.h"

#include "services/paths/PathForm.h"
#include "services/platform/Folders.h"

#include <cerrno>

namespace tallyfold {

namespace {

// The disc folder an entry lies in ("CD1" of "CD1/01.mp3"), empty for a
// file of the source folder itself.
QString DiscOfEntry(const QString& entry)
{
    const qsizetype separator = entry.indexOf(kPathSeparator);
    return separator < 0 ? QString() : entry.left(separator);
}

} // namespace

Result<RunFolders> RunFolders::Hold(const QString& resultDir, const QString& bookName,
                                    const QString& sourceDir, texts::FailedPath& refused)
{
    RunFolders folders;
    folders.bookName_ = bookName;
    folders.sourceDir_ = sourceDir;
    Result<HeldFolder> result = HeldFolder::Open(resultDir);
    if (!result.ok()) {
        refused = {resultDir, result.error};
        return Result<RunFolders>::Failure(result.error);
    }
    folders.result_ = std::move(result.value);
    if (Result<HeldFolder> book = HeldFolder::Open(folders.result_.Path(bookName)); book.ok())
        folders.book_ = std::move(book.value);
    if (Result<HeldFolder> source = HeldFolder::Open(sourceDir); source.ok())
        folders.source_ = std::move(source.value);
    return folders;
}

void RunFolders::HoldDiscs(const QStringList& discs)
{
    for (const QString& disc : discs) {
        if (source_.held())
            discs_.insert_or_assign(disc, HeldFolder::Open(source_.Path(disc), LastName::NoLink));
        else
            discs_.insert_or_assign(disc, Result<HeldFolder>::Failure(ENOENT));
    }
}

OpResult RunFolders::HoldBook()
{
    // The book folder itself may be a link the user made (onto a card).
    Result<HeldFolder> book = HeldFolder::Open(result_.Path(bookName_));
    if (!book.ok())
        return {book.error};
    book_ = std::move(book.value);
    return {};
}

QString RunFolders::InBook(const QString& name) const
{
    if (book_.held())
        return book_.Path(name);
    const QString folder = result_.Path(bookName_);
    return name.isEmpty() ? folder : JoinPath(folder, name);
}

Result<QString> RunFolders::Source(const QString& entry) const
{
    const QString disc = DiscOfEntry(entry);
    if (disc.isEmpty()) {
        if (!source_.held())
            return Result<QString>::Failure(ENOENT);
        return source_.Path(entry);
    }
    const auto held = discs_.find(disc);
    if (held == discs_.end())
        return Result<QString>::Failure(ENOENT);
    if (!held->second.ok())
        return Result<QString>::Failure(held->second.error);
    return held->second.value.Path(entry.mid(disc.size() + 1));
}

QList<texts::FailedPath> RunFolders::RemoveEmptiedSources(const QStringList& discs)
{
    QList<texts::FailedPath> left;
    const auto remove = [&left](const QString& path, const QString& shown) {
        // Not empty (a cover image, a failed move) keeps its folder, as it should.
        if (const OpResult removed = RemoveEmptyFolder(path);
            !removed.ok() && removed.error != ENOTEMPTY && removed.error != EEXIST &&
            removed.error != ENOENT)
            left.append({shown, removed.error});
    };
    discs_.clear();
    if (source_.held()) {
        for (const QString& disc : discs)
            remove(source_.Path(disc), sourceDir_ + disc);
    }
    source_ = HeldFolder();
    remove(sourceDir_, sourceDir_);
    return left;
}

} // namespace tallyfold
