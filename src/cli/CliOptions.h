// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of tallyfold-cli and its checks.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tallyfold::cli {

struct CliOptions
{
    QString sourceDir; // absolute, ends with '/'
    QString resultDir; // absolute, ends with '/'
    QString bookName;
    QString digits = QStringLiteral("4");
    QString extension = QStringLiteral("gkf");
    bool move = false;
    bool playlistInside = false;
    bool highPriority = false;
    bool dryRun = false;
    bool replace = false; // a copy may replace the files of an existing book
};

struct ParseOutcome
{
    std::optional<CliOptions> options; // set when the run may go on
    int exitCode = 0;                  // otherwise: 0 after --help/--version, 2 for an error
    QString output;                    // what to print (stdout for 0, stderr for 2)
};

// Whose paths and stop keys --help shows.
enum class HelpSystem
{
    Posix,   // ~/Загрузки/, /media/card/, SIGHUP, SIGINT and SIGTERM
    Windows, // %USERPROFILE%\Downloads\, E:\, Ctrl+C and Ctrl+Break
};

// The system the program runs on.
HelpSystem ThisSystem();

// Parses arguments (the program name first). defaultResultDir is used when no
// --result is given; empty when there is none, and noDefaultWhy then says why.
// A refusal's output ends with a pointer to --help.
ParseOutcome ParseCommandLine(const QStringList& arguments, const QString& defaultResultDir,
                              const QString& noDefaultWhy = {}, HelpSystem system = ThisSystem());

} // namespace tallyfold::cli
