// SPDX-License-Identifier: GPL-3.0-or-later
// AppState: the process-wide state of the program, one instance.
#pragma once

#include "services/listing/SubScanDir.h"
#include "services/settings/IniEditor.h"
#include "services/tags/TrackTags.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>

namespace tallyfold {

struct RunOptions
{
    std::int16_t PlayInside = 0;   // playlist inside the book folder
    std::int16_t DeleteSource = 0; // move instead of copy
    std::int16_t HighPriority = 0; // raise the process priority while a run works
    std::int16_t TagOrder = 0;     // the book in its tags' order; from Open to the next, unsaved
    std::int16_t Retag = 0;        // the numbered files' track tags made k/N, discs dropped
};

struct AppState
{
    QString AppDir; // ends with '/'
    // The settings file is held once, where the settings are saved (SetSettingsFile).
    QString IniPath() const { return SettingsFile(); }
    QString ResultDir; // ends with '/'
    QString SourceDir; // ends with '/'

    // Bare names as ListFiles leaves them: the names, then one empty entry.
    QStringList SourceFiles;
    BookListing SourceListing; // what the listing of SourceFiles left out
    std::int32_t FileCount = 0;
    // Entry i holds the tags of SourceFiles[i], read once when it was listed.
    QVector<TrackTags> SourceTags;

    // Entry k-1 belongs to file k; rebuilt by PlanTargets for every run.
    QStringList TargetNames;
    QVector<std::int32_t> PercentTable;
    QVector<std::int32_t> BarTable;

    RunOptions Options;
    std::array<QString, 3> StdExtensions;
    std::int16_t MessageResult = 0;
};

// The program's one instance: the windows, the run and the CLI all reach it
// here and nowhere else.
AppState& TheAppState();

} // namespace tallyfold
