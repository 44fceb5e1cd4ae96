// SPDX-License-Identifier: GPL-3.0-or-later
// Every text a run shows: its captions, refusals, questions and endings.
#pragma once

#include "core/RunEvents.h"
#include "services/listing/SubScanDir.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tallyfold::texts {

// The progress panel's caption while the files go, and while the playlist
// is written; the window's own caption when no run works.
QString TransferCaption(Transfer transfer);
QString PlaylistCaption();
QString IdleCaption();

QString BookBeingWritten(const QString& bookName);
// owner: the user a lock reason of another user's folder or file names.
QString BookNotLocked(const QString& bookName, int error, const QString& owner = {});
QString SourceUnreadable(const QString& sourcePath);
QString BookFolderIsSource(const QString& bookFolder);
// A disc or source folder that could not be read; a folder of the run that
// could not be opened.
QString FolderUnreadable(const QString& folder, int error);
QString FolderNotOpened(const QString& folder, int error, const QString& owner = {});
// What a listing left out, a line each (CR LF between), empty when nothing:
// the folder it could not read, the links it did not follow.
QString ListingNotes(const BookListing& listing);
// The audio the book leaves out, most files first, then by name:
// "Не входят в книгу (не mp3): 3 m4b, 1 ogg."; empty when there is none.
QString OtherAudioNote(const BookListing& listing);
QString RoomUnknown(const QString& resultDir);
// The figures the room test compared: the free bytes, and the need in whole
// allocation units.
QString NoRoom(const QString& volumeRoot, std::uint64_t free, std::uint64_t needed);
QString BookFolderNotMade(const QString& bookFolder, int error);
QString PlanNotWritten(const QString& bookFolder, int error);

// Two books would share one playlist name in one result folder.
QString PlaylistTaken(const QString& playlistName, const QString& owner);
QString PlanDamaged(const QString& bookName, const QString& planPath);
// A resumed run keeps the digit count, extension and order it was planned
// with; byTags, when given, is the plan's order.
QString ResumedAsPlanned(int digits, const QString& extension,
                         std::optional<bool> byTags = std::nullopt);
// Files added to a finished book take its digit count and extension.
QString AppendedAsTheBook(int digits, const QString& extension);
QString AppendQuestion(const QString& bookName, int files);
// The added files' numbers would need more digits than the book's.
QString BookFull(const QString& bookName, int added, int digits);
// A resumed run keeps whether it retags, whatever this run was asked.
QString ResumedRetagAsPlanned(bool retag);
// A book whose playlist names a file its folder lacks: nothing is added to it.
QString BookIncomplete(const QString& bookName, const QString& missing);

QString ReplaceFilesQuestion(const QString& bookName, int entries);
// A move never replaces: a book folder holding files is refused for it.
QString MoveReplacesNothing(const QString& bookName, int entries);
QString ResumeQuestion(const QString& bookName, int inPlace, int planned);
// After a declined resume: the book written afresh over what the run left.
QString StartOverQuestion(const QString& bookName, int entries);
// Why a declined resume is not followed by that question: a move's arrived
// files exist nowhere else, and so does a chapter whose source went or
// changed (named as planned, "CD1/03.mp3").
QString OnlyContinuedAfterMove(const QString& bookName);
QString OnlyContinuedWhileAdding(const QString& bookName);
QString OnlyContinuedSourceChanged(const QString& bookName, const QString& source);
// Open of a source folder whose book was cut short just before its playlist.
QString FinishQuestion(const QString& bookName);

// The earlier book's numbered files that a replace removed.
QString EarlierFilesRemoved(int files);
// What a replace left in the book folder that is not the book's.
QString KeptInBookFolder(const QStringList& names);
// The book folder's order on the card: laid out again, or why not (error 0:
// read back out of order all the same).
QString OrderRepaired();
QString OrderNotRepaired(const QString& path, int error);
// Why the files a layout left beside the book cannot come back (kForeignEntry:
// the folder holds what is not the book's).
QString OrderFolderForeign(const QString& path, int error);

// "Сохранено успешно 12gkf-файлов!"
QString AllArrived(int files, const QString& extension);
// "Теги дорожек исправлены: 1/12 … 12/12." (from 5/12 for files added to a
// book of four).
QString TagsRetagged(int first, int total);
// A run stopped at the user's word: what arrived, and that Start goes on.
QString Interrupted(int arrived, int planned, const QString& extension, Rerun rerun);

// A folder or file of the run's that a step failed on, and why.
struct FailedPath
{
    QString path;
    int error = 0;
    QString owner; // the user a reason of another user's folder names
};

// What a run with failures says: how many of how many arrived, the first
// failure with its reason, sources the interrupted run did not plan, a
// playlist that could not be written, what could not be removed, and how to
// go on.
struct Shortfall
{
    int arrived = 0;
    int planned = 0;
    QString firstFailed; // empty when every planned file arrived
    int firstError = 0;
    QStringList unplanned;
    QString playlistName;
    int playlistError = 0; // 0 when it was written
    QList<FailedPath> notRemoved;
    int earlierRemoved = 0; // the earlier book's files a replace removed
    QStringList keptInBook; // and what it left that is not the book's
    bool retry = false;     // the plan file stays for a rerun
};
QString Incomplete(const Shortfall& shortfall, const QString& extension);

} // namespace tallyfold::texts
