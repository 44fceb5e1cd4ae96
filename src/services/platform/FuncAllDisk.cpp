// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FuncAllDisk.h"

#include "services/paths/PathForm.h"

#include <QFileInfo>

namespace tallyfold {

// Works out the room files need in whole allocation units, and climbs from a folder to one that
// exists.
std::uint64_t RoomFor(const std::vector<std::int64_t>& sizes, std::uint64_t unit)
{
    const std::uint64_t step = unit == 0 ? 1 : unit;
    std::uint64_t room = 2 * step; // the book's folder and its playlist
    // Rounds up: with step 4096, size 1 adds 4096, 4097 adds 8192 and 0 adds nothing.
    for (const std::int64_t size : sizes)
        room += (std::uint64_t(size) + step - 1) / step * step;
    return room;
}

QString NearestExistingFolder(const QString& folder)
{
    QString current = AbsolutePath(folder);
    while (!QFileInfo::exists(current)) {
        const QString parent = ProgramPath(QFileInfo(current).absolutePath());
        // A root is its own parent, so the climb must stop there.
        if (parent == current || parent.isEmpty())
            break;
        current = parent;
    }
    return current;
}

} // namespace tallyfold
