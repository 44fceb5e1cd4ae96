// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PlanCheck.h"

#include "core/BookNaming.h"
#include "core/RunJobs.h"
#include "services/names/FuncExclussionSimbols.h"
#include "services/paths/PathForm.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

std::optional<PlanShape> NumberedNameShape(const QString& name, int& number)
{
    const qsizetype dot = name.indexOf(u'.');
    if (dot <= 0 || dot > kMaxDigitCount || dot == name.size() - 1)
        return std::nullopt;
    const QStringView digits = QStringView(name).left(dot);
    for (const QChar c : digits) {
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
    if (segments.size() > 2)
        return false;
    return std::none_of(segments.begin(), segments.end(), [](const QString& segment) {
        return segment.isEmpty() || segment == u"."_s || segment == u".."_s;
    });
}

} // namespace

std::optional<PlanShape> CheckPlanFile(const PlanFile& plan, const QString& sourceDir)
{
    if (plan.sourceDir != sourceDir || plan.files.isEmpty())
        return std::nullopt;
    std::optional<PlanShape> shape;
    QSet<QString> sources;
    for (qsizetype k = 1; k <= plan.files.size(); ++k) {
        const PlanLine& line = plan.files[k - 1];
        int number = 0;
        const std::optional<PlanShape> lineShape = NumberedNameShape(line.target, number);
        if (!lineShape || number != k)
            return std::nullopt;
        if (!shape)
            shape = lineShape;
        else if (lineShape->digits != shape->digits || lineShape->extension != shape->extension)
            return std::nullopt;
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
        found.kind = none ? FoundPlan::None : FoundPlan::Damaged;
        return found;
    }
    if (earlier.kind == FoundPlan::Ours && earlier.plan.sourceDir == sourceDir &&
        earlier.bytes == bytes.value)
        return earlier;
    const Result<PlanFile> read = ParsePlanFile(bytes.value);
    const std::optional<PlanShape> shape =
        read.ok() ? CheckPlanFile(read.value, sourceDir) : std::nullopt;
    found.kind = shape ? FoundPlan::Ours : FoundPlan::Damaged;
    if (shape) {
        found.plan = read.value;
        found.shape = *shape;
        found.bytes = bytes.value;
    }
    return found;
}

QString BookAwaitingItsPlaylist(const QString& resultDir, const QString& sourceDir)
{
    const QStringList books =
        QDir(resultDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& book : books) {
        const QString folder = JoinPath(resultDir, book);
        const FoundPlan found = FindPlanFile(folder, sourceDir);
        if (found.kind != FoundPlan::Ours)
            continue;
        const std::vector<Job> jobs = ResumedJobs(found.plan, folder, false);
        if (CountInPlace(jobs) == int(jobs.size()))
            return book;
    }
    return {};
}

} // namespace tallyfold
