// SPDX-License-Identifier: GPL-3.0-or-later
// PlanFile: the plan a run keeps in the book folder, so that a run cut short
// can be finished with the numbers it gave.
#pragma once

#include "services/platform/FileIdentity.h"
#include "services/platform/Result.h"

#include <QList>
#include <QString>
#include <utility>

namespace tallyfold {

struct PlanLine
{
    QString target;  // "0001.gkf"
    QString source;  // the source's name (or path) inside the source folder
    FileStamp stamp; // the source's size and modification time when planned

    bool operator==(const PlanLine&) const = default;
};

struct PlanFile
{
    QString sourceDir; // ends with the separator
    QList<PlanLine> files;
    bool retag = false; // each numbered file's tags are set to its place
};

// A hidden file of ours in the book folder; no temporary one, so that the
// stale-file cleaning leaves it.
inline constexpr char kPlanFileName[] = ".tallyfold-plan";

// No plan of ours is larger, nor has a longer line: a file that does is none.
inline constexpr qint64 kPlanFileLimit = qint64(256) << 20;
inline constexpr qsizetype kPlanLineLimit = 8 * 1024;

QString PlanFilePath(const QString& bookFolder);

// The plan's bytes: a header line, the source folder, a line "retag" for a
// run that retags (no line otherwise, so that a plain plan reads as it always
// did), then one line per file (target, size, modification time, source),
// fields split by tabs, names as their bytes in percent-encoding, so that any
// name survives.
QByteArray PlanFileBytes(const PlanFile& plan);

// The plan from its bytes; fails with EINVAL for bytes that are no plan.
Result<PlanFile> ParsePlanFile(const QByteArray& bytes);

// Writes the plan into the book folder, on the medium before it returns.
OpResult WritePlanFile(const QString& bookFolder, const PlanFile& plan);

// The plan in the book folder; fails with ENOENT when there is none, and
// with the reason when what stands there is no plan (a link, no regular
// file, too large, bytes that are no plan).
Result<PlanFile> ReadPlanFile(const QString& bookFolder);

// The bytes of the plan file in the book folder, read as ReadPlanFile reads
// them, not yet parsed.
Result<QByteArray> ReadPlanFileBytes(const QString& bookFolder);

} // namespace tallyfold
