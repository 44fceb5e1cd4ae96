// SPDX-License-Identifier: GPL-3.0-or-later
// Every text a run shows: its captions, refusals, questions and endings.
#pragma once

#include "core/RunEvents.h"

#include <QString>
#include <QStringList>
#include <cstdint>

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
QString RoomUnknown(const QString& resultDir);
QString NoRoom(const QString& volumeRoot, std::uint64_t free, std::uint64_t needed);
QString BookFolderNotMade(const QString& bookFolder, int error);
QString PlanNotWritten(const QString& bookFolder, int error);

QString ReplaceFilesQuestion(const QString& bookName, int entries);
QString ResumeQuestion(const QString& bookName, int inPlace, int planned);

// "Сохранено успешно 12gkf-файлов!"
QString AllArrived(int files, const QString& extension);
// A run stopped at the user's word: what arrived, and that Start goes on.
QString Interrupted(int arrived, int planned, const QString& extension);

// What a run with failures says: how many of how many arrived, the first
// failure with its reason, sources the interrupted run did not plan, and a
// playlist that could not be written.
struct Shortfall
{
    int arrived = 0;
    int planned = 0;
    QString firstFailed; // empty when every planned file arrived
    int firstError = 0;
    QStringList unplanned;
    QString playlistName;
    int playlistError = 0; // 0 when it was written
};
QString Incomplete(const Shortfall& shortfall, const QString& extension);

} // namespace tallyfold::texts
