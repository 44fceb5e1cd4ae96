// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/paths/PathForm.h"
#include "services/platform/FuncAllDisk.h"
#include "services/platform/WidePath.h"
#include "services/platform/Win32Error.h"

#include <cerrno>
#include <windows.h>

namespace tallyfold {

// Measures the volume under the nearest existing folder, so a folder still to be made can be asked
// about. Free bytes are asked of that folder, the cluster size of the volume root found from it.
Result<std::uint64_t> FreeDiskBytes(const QString& folder)
{
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    // GetDiskFreeSpaceExW needs the trailing separator when the folder is a UNC name.
    const std::wstring path = WidePath(WithTrailingSeparator(NearestExistingFolder(folder)));
    if (!::GetDiskFreeSpaceExW(path.c_str(), &available, &total, nullptr))
        return Result<std::uint64_t>::Failure(LastWin32Errno());
    // A volume that reports no size at all tells nothing of its room either.
    if (total.QuadPart == 0)
        return Result<std::uint64_t>::Failure(EOPNOTSUPP);
    // What the calling user may take: under a quota, less than the volume has free.
    return std::uint64_t(available.QuadPart);
}

Result<std::uint64_t> AllocationUnit(const QString& folder)
{
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(WidePath(NearestExistingFolder(folder)).c_str(), root, MAX_PATH))
        return Result<std::uint64_t>::Failure(LastWin32Errno());
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (!::GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return Result<std::uint64_t>::Failure(LastWin32Errno());
    // Widened before multiplying, so the product is not cut to 32 bits; 8 sectors of 512 bytes
    // give 4096.
    const std::uint64_t unit = std::uint64_t(sectorsPerCluster) * bytesPerSector;
    return unit != 0 ? unit : 1;
}

QString VolumeRoot(const QString& path)
{
    const QString existing = NearestExistingFolder(path);
    wchar_t root[MAX_PATH + 1] = {};
    // Without a root the existing folder itself stands in, so a message still has a path.
    if (!::GetVolumePathNameW(WidePath(existing).c_str(), root, MAX_PATH))
        return existing;
    return FromWidePath(root);
}

} // namespace tallyfold
