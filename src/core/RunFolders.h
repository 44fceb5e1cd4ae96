// SPDX-License-Identifier: GPL-3.0-or-later
// RunFolders: the folders a run writes in and takes from, held open from its
// start, so that every later step reaches the folders the user chose.
#pragma once

#include "core/RunTexts.h"
#include "services/platform/HeldFolder.h"
#include "services/platform/Result.h"

#include <QString>
#include <QStringList>

namespace tallyfold {

// The disc folder an entry lies in ("CD1" of "CD1/01.mp3"), empty for a
// file of the source folder itself.
QString DiscOf(const QString& entry);

class RunFolders
{
public:
    // Holds the result folder, the book folder when it is there (refused
    // when it is another user's, see LastName::Trusted) and the source
    // folder when it is there (an interrupted move may have emptied and
    // removed it): the one listed, when listed says which.
    static Result<RunFolders> Hold(const QString& resultDir, const QString& bookName,
                                   const QString& sourceDir, const FolderMark& listed,
                                   texts::FailedPath& refused);
    // Holds the book folder once the run has made it; fails as Hold would.
    OpResult HoldBook(texts::FailedPath& refused);

    bool BookHeld() const { return book_.held(); }
    // Paths for system calls only, never shown: name inside the result
    // folder, inside the book folder (the folder itself for none).
    QString InResult(const QString& name) const { return result_.Path(name); }
    QString InBook(const QString& name = {}) const;
    // A source entry ("01.mp3", "CD1/01.mp3") through its held folder, or
    // why it cannot be reached. A disc is held from its first file on, one
    // at a time, never through a link: a path of the disc before must not be
    // used once a file of the next one has been asked for.
    Result<QString> Source(const QString& entry);
    // Success while the book folder is still the one held (a card pulled or
    // remounted: ENODEV, ENOTCONN).
    OpResult CheckBook() const { return book_.Check(); }
    OpResult CheckResult() const { return result_.Check(); }

    // Removes each disc, then the source folder, when emptied; the holds
    // go first (Windows does not remove a folder still open). Gives the
    // folders that could not go for another reason than what they hold.
    QList<texts::FailedPath> RemoveEmptiedSources(const QStringList& discs);

private:
    HeldFolder result_;
    HeldFolder book_;
    HeldFolder source_;
    QString bookName_;
    QString sourceDir_;
    QString disc_; // the disc held now
    Result<HeldFolder> discHeld_;
};

} // namespace tallyfold
