// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PlanCheck.h"

#include "core/BookNaming.h"
#include "core/Playlist.h"
#include "core/RunJobs.h"
#include "services/names/FuncExclussionSimbols.h"
#include "services/paths/PathForm.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

// Splits the name at its first dot. "0012.gkf" gives number 12 and the shape of 4 digits and
// "gkf". The number is written only on success, so callers that start it at 0 still have 0 after a
// refusal. "0000.gkf" passes with number 0; callers set their own lower bound.
std::optional<PlanShape> NumberedNameShape(const QString& name, int& number)
{
    const qsizetype dot = name.indexOf(u'.');
    // Refuses a name with no dot (-1), with nothing before the dot or with nothing after it. The
    // limit of 8 digits also keeps toInt below from overflowing, since 99999999 fits in an int.
    if (dot <= 0 || dot > kMaxDigitCount || dot == name.size() - 1)
        return std::nullopt;
    const QStringView digits = QStringView(name).left(dot);
    for (const QChar c : digits) {
        // Compared with the ASCII digits only; QChar::isDigit would also let through digits of
        // other scripts.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const QString extension = name.mid(dot + 1);
    // One dot, and nothing an extension of Start's could not hold.
    if (extension.contains(u'.') || !FindForbiddenChar(extension).isEmpty())
        return std::nullopt;
    number = digits.toInt();
    return PlanShape{int(dot), extension};
}

namespace {

// A source inside the source folder: a file, or a disc folder and a file.
bool InsideSourceFolder(const QString& source)
{
    if (source.contains(QChar(u'\0')))
        return false;
    // Windows takes '/' for its separator too.
    QString parts = source;
    parts.replace(u'/', kPathSeparator);
    const QStringList segments = parts.split(kPathSeparator);
    // "CD1/01.mp3" makes two segments and passes. A path that starts with a separator has an empty
    // first segment and is refused by the check below, as is one with a doubled or trailing
    // separator.
    if (segments.size() > 2)
        return false;
    return std::none_of(segments.begin(), segments.end(), [](const QString& segment) {
        return segment.isEmpty() || segment == u"."_s || segment == u".."_s;
    });
}

// The first of files 1 … count of shape that is not in bookFolder as a
// regular file (no link); empty when all are.
QString FirstNotHeld(const QString& bookFolder, int count, const PlanShape& shape)
{
    // With a count of 0 nothing is looked at and the answer is empty, meaning nothing is lacking.
    for (int k = 1; k <= count; ++k) {
        const QString name = NumberedName(k, shape.digits, shape.extension);
        const QFileInfo file(JoinPath(bookFolder, name));
        // isFile follows links, so a link to a regular file would pass without the second test.
        if (!file.isFile() || file.isSymLink())
            return name;
    }
    return {};
}

bool HoldsNumberedFiles(const QString& bookFolder, int count, const PlanShape& shape)
{
    return FirstNotHeld(bookFolder, count, shape).isEmpty();
}

} // namespace

std::optional<PlanShape> CheckPlanFile(const PlanFile& plan, const QString& sourceDir)
{
    if (plan.sourceDir != sourceDir || plan.files.isEmpty())
        return std::nullopt;
    std::optional<PlanShape> shape;
    QSet<QString> sources;
    int first = 0;
    // The first line sets both the starting number and the shape, and every later line is measured
    // against them. A plan that starts at "0013.gkf" must go on with "0014.gkf"; a gap, a repeat
    // or a start at 0 refuses the whole plan, not just the line.
    for (qsizetype k = 0; k < plan.files.size(); ++k) {
        const PlanLine& line = plan.files[k];
        int number = 0;
        const std::optional<PlanShape> lineShape = NumberedNameShape(line.target, number);
        if (k == 0)
            first = number;
        if (!lineShape || first < 1 || number != first + k)
            return std::nullopt;
        if (!shape)
            shape = lineShape;
        else if (lineShape->digits != shape->digits || lineShape->extension != shape->extension)
            return std::nullopt;
        // The parser accepts a negative size, so it is refused here. Sources are compared by exact
        // spelling.
        if (line.stamp.size < 0 || !InsideSourceFolder(line.source) ||
            sources.contains(line.source))
            return std::nullopt;
        sources.insert(line.source);
    }
    return shape;
}

FoundPlan FindPlanFile(const QString& bookFolder, const QString& sourceDir,
                       const FoundPlan& earlier)
{
    FoundPlan found;
    const Result<QByteArray> bytes = ReadPlanFileBytes(bookFolder);
    if (!bytes.ok()) {
        // No book folder (or a file in its place) holds no plan.
        const bool none = bytes.error == ENOENT || bytes.error == ENOTDIR;
        // Any other error, such as a refused read, counts as Damaged and not as None, so a plan
        // that could not be read is not taken for an absent one.
        found.kind = none ? FoundPlan::None : FoundPlan::Damaged;
        return found;
    }
    // The file itself is still read on each call; only parsing and checking are spared. The source
    // folder is compared too, because the same bytes checked for another folder would be refused.
    if (earlier.kind == FoundPlan::Ours && earlier.plan.sourceDir == sourceDir &&
        earlier.bytes == bytes.value)
        return earlier;
    const Result<PlanFile> read = ParsePlanFile(bytes.value);
    const std::optional<PlanShape> shape =
        read.ok() ? CheckPlanFile(read.value, sourceDir) : std::nullopt;
    int first = 0;
    // A shape means the plan has at least one line and its first target parses, so first is at
    // least 1 here. A first of 13 asks for files 1 to 12 in the folder, a first of 1 for none.
    if (shape)
        NumberedNameShape(read.value.files.first().target, first);
    // A plan that adds to a finished book stands on that book's files.
    if (!shape || !HoldsNumberedFiles(bookFolder, first - 1, *shape)) {
        found.kind = FoundPlan::Damaged;
        return found;
    }
    found.kind = FoundPlan::Ours;
    found.plan = read.value;
    found.shape = *shape;
    found.earlierFiles = first - 1;
    found.bytes = bytes.value;
    return found;
}

std::optional<FinishedBook> FindFinishedBook(const AppState& state, const QString& bookName,
                                             const QString& playlistPath, const QString& bookFolder,
                                             QString* missing)
{
    const std::optional<QStringList> targets = PlaylistTargets(state, bookName, playlistPath);
    if (!targets || targets->isEmpty())
        return std::nullopt;
    std::optional<PlanShape> shape;
    for (qsizetype k = 1; k <= targets->size(); ++k) {
        int number = 0;
        const std::optional<PlanShape> entry = NumberedNameShape(targets->at(k - 1), number);
        // Entry k must carry number k, so a playlist that skips, repeats or reorders a number is
        // not taken for a finished book. Shapes are compared letter case included.
        if (!entry || number != k ||
            (shape && (entry->digits != shape->digits || entry->extension != shape->extension)))
            return std::nullopt;
        shape = entry;
    }
    const int files = int(targets->size());
    // The only place that writes missing: after any other refusal the caller's string is as it
    // was.
    if (const QString gone = FirstNotHeld(bookFolder, files, *shape); !gone.isEmpty()) {
        if (missing)
            *missing = gone;
        return std::nullopt;
    }
    // The files added are numbered on from the last: one of those numbers
    // already taken (a letter case apart, as a FAT card reads it) would be
    // written over.
    const QStringList names =
        QDir(bookFolder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // For a book of 12 files "0013.gkf" and "0013.GKF" both refuse it. "13.gkf" does not, having
    // another digit count, nor does a number up to 12.
    for (const QString& name : names) {
        int number = 0;
        const std::optional<PlanShape> other = NumberedNameShape(name, number);
        if (other && other->digits == shape->digits && number > files &&
            other->extension.compare(shape->extension, Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    return FinishedBook{files, *shape};
}

QString BookAwaitingItsPlaylist(const QString& resultDir, const QString& sourceDir)
{
    // Sorted by name, so when several books qualify the first by name is returned.
    const QStringList books =
        QDir(resultDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& book : books) {
        const QString folder = JoinPath(resultDir, book);
        const FoundPlan found = FindPlanFile(folder, sourceDir);
        if (found.kind != FoundPlan::Ours)
            continue;
        const std::vector<Job> jobs = ResumedJobs(found.plan, folder, false);
        // Every job in place means that only the playlist is still to come. A run with even one
        // file outstanding is passed over.
        if (CountInPlace(jobs) == int(jobs.size()))
            return book;
    }
    return {};
}

} // namespace tallyfold
