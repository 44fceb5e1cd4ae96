// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PlanFile.h"

#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"
#include "services/platform/WholeFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <iterator>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

constexpr char kHeader[] = "tallyfold plan 1";
// The space at the end is part of the prefix: the folder's encoded name starts right after it.
constexpr char kSourcePrefix[] = "source ";
// Optional third line. It has no tabs, so it cannot be mistaken for a file's line, which has
// three.
constexpr char kRetagLine[] = "retag";

// These are the bytes toPercentEncoding("/") leaves alone, so the shortcut in Encode gives the
// same result as the full encoding. A '%' is not among them: kept bare, it would be read as an
// escape by Decode.
bool KeptAsIs(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Tabs and line breaks in a name become %09 and %0A, which is what lets the parser split lines and
// fields before it decodes anything.
QByteArray Encode(const QString& name)
{
    QByteArray bytes = FileNameToBytes(name);
    // Most names ("0001.gkf", "01.mp3") need no escape, and percent-encoding
    // copies every name.
    if (std::all_of(bytes.cbegin(), bytes.cend(), KeptAsIs))
        return bytes;
    return bytes.toPercentEncoding("/");
}

QString Decode(const QByteArray& field)
{
    return FileNameFromBytes(QByteArray::fromPercentEncoding(field));
}

} // namespace

QString PlanFilePath(const QString& bookFolder)
{
    return JoinPath(bookFolder, QLatin1StringView(kPlanFileName));
}

// Each file takes one line of four fields with tabs between: target, size, modification time,
// source. ParsePlanFile reads them by these positions, so both must change together.
QByteArray PlanFileBytes(const PlanFile& plan)
{
    // One growing buffer: a book has thousands of lines.
    QByteArray bytes;
    bytes.reserve(64 * (plan.files.size() + 1));
    bytes.append(kHeader).append('\n').append(kSourcePrefix).append(Encode(plan.sourceDir));
    bytes.append('\n');
    if (plan.retag)
        bytes.append(kRetagLine).append('\n');
    const auto appendNumber = [&bytes](std::int64_t value) {
        // The longest 64-bit value, with its sign, takes 20 characters, so to_chars always has
        // room and its error need not be looked at.
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        bytes.append(digits, end - digits);
    };
    for (const PlanLine& file : plan.files) {
        bytes.append(Encode(file.target)).append('\t');
        appendNumber(file.stamp.size);
        bytes.append('\t');
        appendNumber(file.stamp.modified);
        bytes.append('\t').append(Encode(file.source)).append('\n');
    }
    return bytes;
}

Result<PlanFile> ParsePlanFile(const QByteArray& bytes)
{
    const auto notAPlan = Result<PlanFile>::Failure(EINVAL);
    QList<QByteArray> lines = bytes.split('\n');
    // The text must end in a line break, which leaves an empty last part after the split; a file
    // cut off in the middle of a line is refused this way. The size is tested first because the
    // other tests index into the list.
    if (lines.size() < 2 || lines[0] != kHeader || !lines[1].startsWith(kSourcePrefix) ||
        !lines.last().isEmpty())
        return notAPlan;
    lines.removeLast();
    if (std::any_of(lines.cbegin(), lines.cend(),
                    [](const QByteArray& line) { return line.size() > kPlanLineLimit; }))
        return notAPlan;
    PlanFile plan;
    // sizeof counts the closing NUL as well, hence the minus one: 7 characters are skipped.
    plan.sourceDir = Decode(lines[1].mid(qsizetype(sizeof kSourcePrefix) - 1));
    plan.retag = lines.size() > 2 && lines[2] == kRetagLine;
    for (qsizetype i = plan.retag ? 3 : 2; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        bool sized = false;
        bool timed = false;
        // Tested before the fields are indexed below.
        if (fields.size() != 4)
            return notAPlan;
        PlanLine file{Decode(fields[0]),
                      Decode(fields[3]),
                      {fields[1].toLongLong(&sized), fields[2].toLongLong(&timed)}};
        // Only the form is judged here. A plan without file lines or with a negative size still
        // parses; CheckPlanFile refuses both.
        if (!sized || !timed || file.target.isEmpty() || file.source.isEmpty())
            return notAPlan;
        plan.files.append(file);
    }
    return plan;
}

OpResult WritePlanFile(const QString& bookFolder, const PlanFile& plan)
{
    // Replaces the plan as a whole and asks for it to be synced, since a later run relies on it
    // after an interruption.
    return WriteFileReplacing(PlanFilePath(bookFolder), PlanFileBytes(plan), Durability::Synced);
}

Result<QByteArray> ReadPlanFileBytes(const QString& bookFolder)
{
    // Another's file at the plan's name is read as no more than a plan can
    // be, and never through a link.
    return ReadBoundedFile(PlanFilePath(bookFolder), kPlanFileLimit, Links::Refuse);
}

Result<PlanFile> ReadPlanFile(const QString& bookFolder)
{
    const Result<QByteArray> bytes = ReadPlanFileBytes(bookFolder);
    // The read error is passed on unchanged, so a caller can still see ENOENT; bytes that form no
    // plan give EINVAL.
    if (!bytes.ok())
        return Result<PlanFile>::Failure(bytes.error);
    return ParsePlanFile(bytes.value);
}

} // namespace tallyfold
