// SPDX-License-Identifier: GPL-3.0-or-later
// ReadyVolumes on Windows: the drive letters, each asked for its volume.
#include "services/platform/Volumes.h"

#include <windows.h>

namespace tallyfold {

QList<Volume> ReadyVolumes()
{
    wchar_t buffer[512] = {};
    const DWORD length = ::GetLogicalDriveStringsW(DWORD(std::size(buffer)) - 1, buffer);
    QStringList roots;
    for (const wchar_t* root = buffer; length != 0 && *root != L'\0'; root += wcslen(root) + 1) {
        if (::GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR)
            roots.append(QString::fromWCharArray(root));
    }

    // Asking a drive reads its volume: an empty card reader or a sleeping
    // network drive must neither block the picker nor put up the system's
    // "no disk" box.
    const std::vector<std::optional<QString>> labels =
        AskEachWithin(roots, [](const QString& root) -> std::optional<QString> {
            DWORD previous = 0;
            ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
            wchar_t label[MAX_PATH + 1] = {};
            const bool ready =
                ::GetVolumeInformationW(reinterpret_cast<const wchar_t*>(root.utf16()), label,
                                        MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0) != 0;
            ::SetThreadErrorMode(previous, nullptr);
            if (!ready)
                return std::nullopt;
            return QString::fromWCharArray(label);
        });
    QList<Volume> volumes;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (labels[size_t(i)])
            volumes.append({roots[i], *labels[size_t(i)]});
    }
    return volumes;
}

} // namespace tallyfold
