// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/QFileErrno.h"

#include "services/platform/LastErrno.h"

#include <QFileDevice>
#include <cerrno>

namespace tallyfold {

int QFileErrno(const QFileDevice& file)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return EACCES;
    case QFileDevice::ResourceError:
        return ENOSPC;
    default:
        // QFile keeps no errno of its own; the last call's is the best there is.
        return LastErrno();
    }
}

} // namespace tallyfold
