// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/HeldFolder.h"

#include "services/paths/PathForm.h"

namespace tallyfold {

// Builds paths from the held folder's reachable form; with nothing held, name comes back
// unchanged.
QString HeldFolder::Path(const QString& name) const
{
    if (!hold_)
        return name;
    return name.isEmpty() ? reached_ : JoinPath(reached_, name);
}

} // namespace tallyfold
