// SPDX-License-Identifier: GPL-3.0-or-later
// A source folder, a result folder and a state listed as Open lists them, for
// tests of a run's phases.
#pragma once

#include "FileFixtures.h"
#include "core/AppState.h"
#include "core/RunFolders.h"
#include "services/listing/SubScanDir.h"
#include "services/paths/PathForm.h"

#include <QDir>
#include <QTemporaryDir>

namespace tallyfold::test {

struct RunScratch
{
    QTemporaryDir dir;
    // In the program's form: on Windows with '\\' and a drive.
    QString Source() const { return Folder(QStringLiteral("src")); }
    QString Result() const { return Folder(QStringLiteral("res")); }
    QString Book() const { return WithTrailingSeparator(Result() + QStringLiteral("Book7")); }
    QString Folder(const QString& name) const
    {
        return WithTrailingSeparator(JoinPath(ProgramPath(dir.path()), name));
    }

    // 1.mp3 … n.mp3 in the source folder (file k has k KiB), an empty result
    // folder, and state listed from them.
    void Make(AppState& state, int files) const
    {
        QDir().mkpath(Source());
        QDir().mkpath(Result());
        for (int k = 1; k <= files; ++k)
            WriteBytes(Source() + QString::number(k) + QStringLiteral(".mp3"),
                       Pattern(k, k * 1024));
        state.SourceDir = Source();
        state.ResultDir = Result();
        QVERIFY(ListFiles(state.SourceDir, state.SourceFiles, QStringLiteral("*.mp3")).ok());
        state.FileCount = std::int32_t(state.SourceFiles.size() - 1);
    }

    // The folders of Book7's run held as PrepareRun holds them (the book
    // folder when it is there).
    static RunFolders Held(const AppState& state)
    {
        texts::FailedPath refused;
        tallyfold::Result<RunFolders> folders = RunFolders::Hold(
            state.ResultDir, QStringLiteral("Book7"), state.SourceDir, {}, refused);
        [&] { QVERIFY2(folders.ok(), qPrintable(refused.path)); }();
        return std::move(folders.value);
    }
};

} // namespace tallyfold::test
