// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunTexts.h"

#include "services/names/FileNames.h"
#include "services/platform/FailureReason.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallyfold::texts {

namespace {

// Goes between the parts of a longer text, so no message here begins or ends with a line break.
const QString kCrLf = u"\r\n"_s;

// The text goes between plain double quotes as it is: quotes already inside it are not escaped, so
// the result is for showing, not for parsing back.
QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Closes the sentence itself with the reason in brackets and a full stop, so callers pass text
// without end punctuation and add nothing after it. An empty owner is handed on to FailureReason
// like any other.
QString WithReason(const QString& text, int error, const QString& owner = {})
{
    return text + u" ("_s + FailureReason(error, owner) + u")."_s;
}

// "Сохранено 3 из 5 gkf-файлов."
QString SavedOf(int arrived, int planned, const QString& extension)
{
    return u"Сохранено "_s + QString::number(arrived) + u" из "_s + QString::number(planned) +
           u' ' + extension + u"-файлов."_s;
}

// ", и ещё 2" when more than the named one.
QString AndMore(int others)
{
    // Takes the count beyond the one already named, so callers pass size - 1: a list of three adds
    // ", и ещё 2", a list of one passes 0 and adds nothing.
    return others > 0 ? u", и ещё "_s + QString::number(others) : QString();
}

// "4 цифры, gkf"
QString ShapeWords(int digits, const QString& extension)
{
    // 1 цифра, 2–4 цифры, 5–8 цифр.
    const QString noun = digits == 1 ? u"цифра"_s : digits <= 4 ? u"цифры"_s : u"цифр"_s;
    return QString::number(digits) + u' ' + noun + u", "_s + extension;
}

} // namespace

QString TransferCaption(Transfer transfer)
{
    return transfer == Transfer::Move ? u"Процесс перемещения файлов:"_s
                                      : u"Процесс копирования файлов:"_s;
}

QString PlaylistCaption()
{
    return u"Создание плей листа."_s;
}

QString IdleCaption()
{
    return u"Обработка файлов:"_s;
}

QString BookBeingWritten(const QString& bookName)
{
    // PrepareRun picks this text only when taking the lock fails with EWOULDBLOCK; every other
    // lock failure goes to BookNotLocked with its reason.
    return u"Книга "_s + Quoted(bookName) + u" уже записывается."_s;
}

QString BookNotLocked(const QString& bookName, int error, const QString& owner)
{
    return WithReason(u"Не удаётся заблокировать книгу "_s + Quoted(bookName), error, owner);
}

QString SourceUnreadable(const QString& sourcePath)
{
    return u"Не удаётся прочитать файл: "_s + kCrLf + ShownFileName(sourcePath);
}

QString BookFolderIsSource(const QString& bookFolder)
{
    return u"Папка книги совпадает с исходной папкой: "_s + Quoted(ShownFileName(bookFolder));
}

QString FolderUnreadable(const QString& folder, int error)
{
    return WithReason(u"Не удаётся прочитать папку: "_s + ShownFileName(folder), error);
}

QString FolderNotOpened(const QString& folder, int error, const QString& owner)
{
    return WithReason(u"Не удаётся открыть папку: "_s + ShownFileName(folder), error, owner);
}

// Empty when the listing has neither an unreadable folder nor a link, so a caller can test the
// result. Only the first link is named, the others are counted.
QString ListingNotes(const BookListing& listing)
{
    // Collected first and joined at the end, so that a single note stands without a line break.
    QStringList lines;
    if (!listing.unreadable.isEmpty())
        lines.append(FolderUnreadable(listing.unreadable, listing.unreadableError));
    if (!listing.links.isEmpty())
        lines.append(u"Не входит в книгу (ссылка): "_s + ShownFileName(listing.links.first()) +
                     AndMore(int(listing.links.size()) - 1));
    return lines.join(kCrLf);
}

// Counts per extension, the most frequent first: flac 2, m4a 5, ogg 2 reads "5 m4a, 2 flac, 2
// ogg".
QString OtherAudioNote(const BookListing& listing)
{
    // Without this return the sentence would be shown with nothing after its colon.
    if (listing.otherAudio.isEmpty())
        return {};
    // The map is ordered by extension and cannot be sorted by its values, so the pairs are copied
    // into a list.
    QList<std::pair<QString, int>> counts;
    for (auto it = listing.otherAudio.cbegin(); it != listing.otherAudio.cend(); ++it)
        counts.append({it.key(), it.value()});
    // The map holds them by name: a stable sort keeps that among equal counts.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    for (const auto& [extension, files] : counts)
        parts.append(QString::number(files) + u' ' + extension);
    return u"Не входят в книгу (не mp3): "_s + parts.join(u", "_s) + u'.';
}

// PrepareRun also gives this text for a result folder that is no rooted path, before any room is
// measured.
QString RoomUnknown(const QString& resultDir)
{
    return u"Не удаётся определить свободное место на диске: "_s + Quoted(resultDir);
}

// Both amounts are bytes, shown in full without rounding. The needed amount from CheckRoom is
// already in whole clusters and includes the plan file's.
QString NoRoom(const QString& volumeRoot, std::uint64_t free, std::uint64_t needed)
{
    return u"К сожалению, недостаточно места на диске: "_s + Quoted(volumeRoot) + kCrLf +
           u"Свободно: "_s + QString::number(free) + u", требуется: "_s + QString::number(needed) +
           u"."_s + kCrLf + u"Пожалуйста освободите место и начните процесс обработки заново."_s;
}

// When something that cannot be held as a folder already has the book's name, the error here is
// the EEXIST of making the folder, not the later one of opening it.
QString BookFolderNotMade(const QString& bookFolder, int error)
{
    return WithReason(u"Не удаётся создать папку книги: "_s + Quoted(bookFolder), error);
}

QString PlanNotWritten(const QString& bookFolder, int error)
{
    return WithReason(u"Не удаётся начать запись книги: "_s + Quoted(bookFolder), error);
}

QString PlaylistTaken(const QString& playlistName, const QString& owner)
{
    return u"Плей лист "_s + playlistName + u" уже принадлежит книге "_s + Quoted(owner) +
           u". Выберите другое имя книги."_s;
}

QString PlanDamaged(const QString& bookName, const QString& planPath)
{
    return u"План записи книги "_s + Quoted(bookName) + u" повреждён: "_s +
           ShownFileName(planPath) + u". Удалите его, чтобы записать книгу заново."_s;
}

// byTags is set only when the plan keeps another order than the one chosen now; unset, the order
// goes unmentioned. 4, "mp3" and true end in "4 цифры, mp3, порядок по тегам."
QString ResumedAsPlanned(int digits, const QString& extension, std::optional<bool> byTags)
{
    // The unset case has to be tested first: reading the value of an empty optional is undefined.
    const QString order = !byTags   ? QString()
                          : *byTags ? u", порядок по тегам"_s
                                    : u", порядок по именам"_s;
    return u"Продолжение с прежними параметрами: "_s + ShapeWords(digits, extension) + order + u'.';
}

QString AppendedAsTheBook(int digits, const QString& extension)
{
    return u"Добавление с параметрами книги: "_s + ShapeWords(digits, extension) + u'.';
}

QString AppendQuestion(const QString& bookName, int files)
{
    return u"Папка книги "_s + Quoted(bookName) + u" уже содержит книгу ("_s +
           QString::number(files) + u" файлов). Добавить новые файлы в её конец?"_s;
}

// added is the number of new files, not the total: 95 files in a two-digit book and 10 more would
// reach 105, and the text speaks of the 10.
QString BookFull(const QString& bookName, int added, int digits)
{
    return u"Книга "_s + Quoted(bookName) + u" не вмещает ещё "_s + QString::number(added) +
           u" файлов при "_s + QString::number(digits) + u" цифрах."_s;
}

// retag is what the plan file holds, not the option chosen now; PrepareRun tells it only when the
// two differ.
QString ResumedRetagAsPlanned(bool retag)
{
    return retag ? u"Продолжение с прежними параметрами: теги дорожек исправляются."_s
                 : u"Продолжение с прежними параметрами: теги не меняются."_s;
}

// Only information: after it the run goes on to the question of replacing, or, for a move, to the
// refusal.
QString BookIncomplete(const QString& bookName, const QString& missing)
{
    return u"Книга "_s + Quoted(bookName) + u" неполна: в её папке нет файла "_s + missing +
           u", названного в её плейлисте. Новые файлы в её конец не добавлены."_s;
}

QString ReplaceFilesQuestion(const QString& bookName, int entries)
{
    return u"Папка книги "_s + Quoted(bookName) + u" уже содержит файлы ("_s +
           QString::number(entries) + u"). Заменить их?"_s;
}

QString MoveReplacesNothing(const QString& bookName, int entries)
{
    return u"Папка книги "_s + Quoted(bookName) + u" уже содержит файлы ("_s +
           QString::number(entries) +
           u"). Перемещение не заменяет файлы: выберите другое имя книги."_s;
}

QString ResumeQuestion(const QString& bookName, int inPlace, int planned)
{
    return u"Запись книги "_s + Quoted(bookName) + u" была прервана: на месте "_s +
           QString::number(inPlace) + u" из "_s + QString::number(planned) +
           u" файлов. Продолжить её?"_s;
}

// entries counts what the book folder holds now, which need not equal the number of planned files.
QString StartOverQuestion(const QString& bookName, int entries)
{
    return u"Начать запись книги "_s + Quoted(bookName) + u" заново? Записанные файлы ("_s +
           QString::number(entries) + u") будут заменены."_s;
}

QString OnlyContinuedAfterMove(const QString& bookName)
{
    return u"Книгу "_s + Quoted(bookName) +
           u" можно только продолжить: перемещённые файлы есть только в папке книги."_s;
}

QString OnlyContinuedWhileAdding(const QString& bookName)
{
    return u"Книгу "_s + Quoted(bookName) +
           u" можно только продолжить: её новые файлы добавляются к уже записанным."_s;
}

// One text for both cases, since WhyOnlyContinued stops at the first source that either cannot be
// measured or no longer matches its planned stamp.
QString OnlyContinuedSourceChanged(const QString& bookName, const QString& source)
{
    return u"Книгу "_s + Quoted(bookName) +
           u" можно только продолжить: исходный файл удалён или изменён: "_s +
           ShownFileName(source) + u'.';
}

QString FinishQuestion(const QString& bookName)
{
    return u"Запись книги "_s + Quoted(bookName) + u" прервалась перед плей листом. Дописать её?"_s;
}

QString EarlierFilesRemoved(int files)
{
    return u"Удалены файлы прежней книги: "_s + QString::number(files) + u'.';
}

// names must not be empty, as its first entry is read unchecked; Incomplete tests that before
// calling.
QString KeptInBookFolder(const QStringList& names)
{
    return u"Оставлено в папке книги: "_s + ShownFileName(names.first()) +
           AndMore(int(names.size()) - 1) + u'.';
}

QString OrderRepaired()
{
    return u"Порядок файлов на карте исправлен."_s;
}

QString OrderNotRepaired(const QString& path, int error)
{
    // Zero means that no system call failed but the folder still reads out of number order, so
    // there is no reason to add in brackets.
    if (error == 0)
        return u"Порядок файлов на карте не исправлен: папка "_s + Quoted(ShownFileName(path)) +
               u" читается не по номерам."_s;
    return WithReason(u"Порядок файлов на карте не исправлен: "_s + ShownFileName(path), error);
}

QString OrderFolderForeign(const QString& path, int error)
{
    // This value marks a folder holding other files too and has its own wording; any other error
    // is explained through FailureReason.
    if (error == kForeignEntry)
        return u"В папке "_s + Quoted(ShownFileName(path)) +
               u" не только файлы этой книги. Запись остановлена, папка оставлена как есть."_s;
    return WithReason(u"Не удаётся вернуть файлы книги из папки "_s + ShownFileName(path), error);
}

QString AllArrived(int files, const QString& extension)
{
    return u"Сохранено успешно "_s + QString::number(files) + extension + u"-файлов!"_s;
}

// total serves as the last track's number as well: 11 and 15 give "11/15 … 15/15".
QString TagsRetagged(int first, int total)
{
    const QString last = QString::number(total);
    return u"Теги дорожек исправлены: "_s + QString::number(first) + u'/' + last + u" … "_s + last +
           u'/' + last + u'.';
}

// rerun only chooses how the user is told to go on: by the Start button or by repeating the
// command.
QString Interrupted(int arrived, int planned, const QString& extension, Rerun rerun)
{
    return SavedOf(arrived, planned, extension) + kCrLf +
           (rerun == Rerun::Start
                ? u"Запись книги остановлена. Нажмите Старт, чтобы продолжить."_s
                : u"Запись книги остановлена. Запустите ту же команду снова, чтобы продолжить."_s);
}

// The count of saved files always comes first; each further part brings its own leading line break
// and appears only when its field has something to tell.
QString Incomplete(const Shortfall& shortfall, const QString& extension)
{
    QString text = SavedOf(shortfall.arrived, shortfall.planned, extension);
    // One failed file is named, so it is taken off the rest: 10 planned and 7 arrived leave 3,
    // shown as the name and ", и ещё 2".
    if (!shortfall.firstFailed.isEmpty())
        text += kCrLf + u"Не удалось обработать: "_s + ShownFileName(shortfall.firstFailed) +
                u" ("_s + FailureReason(shortfall.firstError) + u')' +
                AndMore(shortfall.planned - shortfall.arrived - 1) + u'.';
    if (!shortfall.unplanned.isEmpty())
        text += kCrLf + u"Не входят в прерванную запись: "_s +
                ShownFileName(shortfall.unplanned.first()) +
                AndMore(int(shortfall.unplanned.size()) - 1) + u'.';
    // Zero stands for no playlist failure. WithReason ends the sentence, so no full stop is added
    // here.
    if (shortfall.playlistError != 0)
        text += kCrLf + WithReason(u"Плей лист не записан: "_s + shortfall.playlistName,
                                   shortfall.playlistError);
    if (shortfall.earlierRemoved > 0)
        text += kCrLf + EarlierFilesRemoved(shortfall.earlierRemoved);
    if (!shortfall.keptInBook.isEmpty())
        text += kCrLf + KeptInBookFolder(shortfall.keptInBook);
    // Unlike the lists above, every path gets its own line, because each has its own error.
    for (const FailedPath& left : shortfall.notRemoved)
        text += kCrLf + WithReason(u"Не удалено: "_s + ShownFileName(left.path), left.error);
    if (shortfall.retry)
        text += kCrLf + u"Запустите запись снова, чтобы повторить."_s;
    return text;
}

} // namespace tallyfold::texts
