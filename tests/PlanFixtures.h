// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of a run as the run itself would have written it, for tests that
// start from an interrupted run.
#pragma once

#include "core/PlanFile.h"
#include "services/platform/FileIdentity.h"

#include <QString>

namespace tallyfold::test {

// 1.mp3 … files.mp3 of sourceDir (which must exist) planned as 0001.gkf …,
// each with its stamp as it is now.
inline PlanFile NumberedPlan(const QString& sourceDir, int files)
{
    PlanFile plan{sourceDir, {}};
    for (int k = 1; k <= files; ++k) {
        const QString source = QString::number(k) + QStringLiteral(".mp3");
        plan.files.append({QString::number(k).rightJustified(4, u'0') + QStringLiteral(".gkf"),
                           source, StampOf(sourceDir + source).value});
    }
    return plan;
}

} // namespace tallyfold::test
