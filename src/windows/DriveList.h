// SPDX-License-Identifier: GPL-3.0-or-later
// The volumes the picker's drive list offers, each as a line of the list.
#pragma once

#include <QList>
#include <QString>

namespace tallyfold {

struct Drive
{
    QString root;  // "/", "/media/usb", "E:\"
    QString label; // what the list shows
};

// The ready volumes (ReadyVolumes), in its order, each with its caption.
QList<Drive> MountedDrives();

// The list's line for a volume: its root, and its label when it has one.
QString DriveCaption(const QString& root, const QString& label);

// The index in drives of the one that holds path (the longest root that
// prefixes it), or -1.
int DriveOf(const QList<Drive>& drives, const QString& path);

} // namespace tallyfold
