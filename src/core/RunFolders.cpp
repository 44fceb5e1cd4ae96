// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunFolders.h"

#include "services/paths/PathForm.h"
#include "services/platform/FailureReason.h"
#include "services/platform/Folders.h"

#include <cerrno>

namespace tallyfold {

QString DiscOf(const QString& entry)
{
    const qsizetype separator = entry.indexOf(kPathSeparator);
    return separator < 0 ? QString() : entry.left(separator);
}

Result<RunFolders> RunFolders::Hold(const QString& resultDir, const QString& bookName,
                                    const QString& sourceDir, const FolderMark& listed,
                                    texts::FailedPath& refused)
{
    RunFolders folders;
    folders.bookName_ = bookName;
    folders.sourceDir_ = sourceDir;
    Result<HeldFolder> result = HeldFolder::Open(resultDir);
    if (!result.ok()) {
        refused = {resultDir, result.error, {}};
        return Result<RunFolders>::Failure(result.error);
    }
    folders.result_ = std::move(result.value);
    if (const OpResult book = folders.HoldBook(refused);
        !book.ok() && book.error != ENOENT && book.error != ENOTDIR)
        return Result<RunFolders>::Failure(book.error);
    if (Result<HeldFolder> source = HeldFolder::Open(sourceDir); source.ok()) {
        // Swapped for another folder (or a link) since it was listed, it
        // would give the book files no one chose.
        if (listed.known() && source.value.mark() != listed) {
            refused = {sourceDir, kFolderReplaced, {}};
            return Result<RunFolders>::Failure(kFolderReplaced);
        }
        folders.source_ = std::move(source.value);
    }
    return folders;
}

OpResult RunFolders::HoldBook(texts::FailedPath& refused)
{
    // The book folder may be a link the user made (onto a card), never one
    // another user put in a shared result folder.
    QString owner;
    Result<HeldFolder> book = HeldFolder::Open(result_.Path(bookName_), LastName::Trusted, &owner);
    if (!book.ok()) {
        refused = {JoinPath(result_.shown(), bookName_), book.error, owner};
        return {book.error};
    }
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

Result<QString> RunFolders::Source(const QString& entry)
{
    if (!source_.held())
        return Result<QString>::Failure(ENOENT);
    const QString disc = DiscOf(entry);
    if (disc.isEmpty()) {
        if (const OpResult there = source_.Check(); !there.ok())
            return Result<QString>::Failure(there.error);
        return source_.Path(entry);
    }
    // The discs come in order: one held at a time keeps a book of a
    // hundred discs within the descriptors a process may have.
    if (disc != disc_) {
        disc_ = disc;
        discHeld_ = HeldFolder::Open(source_.Path(disc), LastName::NoLink);
    }
    if (!discHeld_.ok())
        return Result<QString>::Failure(discHeld_.error);
    if (const OpResult there = discHeld_.value.Check(); !there.ok())
        return Result<QString>::Failure(there.error);
    return discHeld_.value.Path(entry.mid(disc.size() + 1));
}

QList<texts::FailedPath> RunFolders::RemoveEmptiedSources(const QStringList& discs)
{
    QList<texts::FailedPath> left;
    const auto remove = [&left](const QString& path, const QString& shown) {
        // Not empty (a cover image, a failed move) keeps its folder, as it should.
        if (const OpResult removed = RemoveEmptyFolder(path);
            !removed.ok() && removed.error != ENOTEMPTY && removed.error != EEXIST &&
            removed.error != ENOENT)
            left.append({shown, removed.error, {}});
    };
    disc_.clear();
    discHeld_ = {};
    if (source_.held()) {
        for (const QString& disc : discs)
            remove(source_.Path(disc), sourceDir_ + disc);
    }
    source_ = HeldFolder();
    remove(sourceDir_, sourceDir_);
    return left;
}

} // namespace tallyfold
