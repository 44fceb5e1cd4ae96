// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/AllCorrector.h"

#include "services/paths/PathForm.h"

#include <QCoreApplication>

namespace tallyfold {

// Gives the executable's folder in native separators, converted before the trailing one is
// settled.
QString AppFolder()
{
    return WithTrailingSeparator(ProgramPath(QCoreApplication::applicationDirPath()));
}

} // namespace tallyfold
