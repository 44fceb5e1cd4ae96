// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: what it accepts and what it refuses, and why.
#include "TestMain.h"
#include "cli/CliOptions.h"
#include "services/paths/PathForm.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold::cli;

// Checks the command-line parser in-process: argument lists go to ParseCommandLine, and the
// ParseOutcome it returns is compared with what a user should get. An accepted line fills options;
// a refused one leaves them empty, with exit code 2 and a message in output; help and version give
// exit code 0 and their text. The refusal and help tests are driven by tables in the matching
// _data functions. One temporary folder serves the whole class as source and default result
// folder, as nothing here writes to it.
class CliOptionsTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir_;

    // Puts the program name first, since the parser takes a whole argument vector; without it the
    // first option would stand where the name belongs.
    QStringList Args(const QStringList& rest) const
    {
        return QStringList{u"tallyfold-cli"_s} + rest;
    }

private slots:
    void defaultsAndFlags()
    {
        // No --result is given, so the second argument, the default result folder, has to turn up
        // in resultDir below.
        const ParseOutcome parsed = ParseCommandLine(
            Args({u"--name"_s, u"Book7"_s, u"--move"_s, u"--playlist-inside"_s, dir_.path()}),
            dir_.path());
        QVERIFY(parsed.options);
        QCOMPARE(parsed.options->digits, u"4"_s);
        QCOMPARE(parsed.options->extension, u"gkf"_s);
        QCOMPARE(parsed.options->sourceDir,
                 tallyfold::WithTrailingSeparator(tallyfold::ProgramPath(dir_.path())));
        QCOMPARE(parsed.options->resultDir,
                 tallyfold::WithTrailingSeparator(tallyfold::ProgramPath(dir_.path())));
        QVERIFY(parsed.options->move);
        QVERIFY(parsed.options->playlistInside);
        QVERIFY(!parsed.options->highPriority);
        QVERIFY(!parsed.options->dryRun);
    }

    // A row is the arguments, the default result folder and a fragment the message must contain,
    // not the whole message.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("defaultResult");
        QTest::addColumn<QString>("says");
        const QString here = dir_.path();
        QTest::newRow("no name") << QStringList{here} << here << u"--name"_s;
        QTest::newRow("no folder")
            << QStringList{u"--name"_s, u"Book7"_s} << here << u"папку с mp3"_s;
        // An empty default leaves the result folder unknown, so the message has to point to
        // --result.
        QTest::newRow("no result folder")
            << QStringList{u"--name"_s, u"Book7"_s, here} << QString() << u"--result"_s;
        // "flac" has four characters, one over the limit of three.
        QTest::newRow("long extension")
            << QStringList{u"--name"_s, u"Book7"_s, u"--ext"_s, u"flac"_s, here} << here
            << u"от 1 до 3"_s;
        QTest::newRow("slash in extension")
            << QStringList{u"--name"_s, u"Book7"_s, u"--ext"_s, u"a/b"_s, here} << here
            << u"Символ \"/\" не может присутствовать в расширении файла!"_s;
        QTest::newRow("move with replace")
            << QStringList{u"--name"_s, u"Book7"_s, u"--move"_s, u"--replace"_s, here} << here
            << u"Перемещение не заменяет файлы: --replace не сочетается с --move.\n"
               u"Подробнее: tallyfold-cli --help"_s;
        QTest::newRow("unknown option")
            << QStringList{u"--name"_s, u"Book7"_s, u"--colour"_s, here} << here << u"colour"_s;
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, defaultResult);
        QFETCH(QString, says);
        const ParseOutcome parsed = ParseCommandLine(Args(args), defaultResult);
        QVERIFY(!parsed.options);
        QCOMPARE(parsed.exitCode, 2);
        QVERIFY2(parsed.output.contains(says), qPrintable(parsed.output));
    }

    void helpAndVersion()
    {
        // Neither a book name nor a result folder is given: --version and --help have to be
        // answered before those are demanded.
        const ParseOutcome version = ParseCommandLine(Args({u"--version"_s}), {});
        QCOMPARE(version.exitCode, 0);
        // The GNU form: program, product and version, then copyright and licence.
        const QStringList lines = version.output.split(u'\n');
        QCOMPARE(lines.first(), u"tallyfold-cli (Tallyfold) 1.3.0"_s);
        QCOMPARE(lines.at(1), u"Copyright (C) 2026 Tallyfold developers"_s);
        QVERIFY(lines.at(2).contains(u"GPLv3+"_s));
        const ParseOutcome help = ParseCommandLine(Args({u"--help"_s}), {});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.output.contains(u"--dry-run"_s));
        QVERIFY(help.output.contains(u"--replace"_s));
        QVERIFY(help.output.contains(u"--retag"_s));
        // Named as the manual names it, not by the path it was started with.
        // ("Использование:" once Qt's Russian texts are installed, as the programs do.)
        const QString usage = help.output.section(u'\n', 0, 0);
        // The second word of the usage line is the program name, whatever language the first word
        // is in.
        QVERIFY2(usage.section(u' ', 1, 1) == u"tallyfold-cli"_s, qPrintable(usage));
        // It ends as the manual does: the exit statuses, then examples.
        const qsizetype statuses = help.output.indexOf(u"\nКод возврата:\n  0 "_s);
        const qsizetype examples = help.output.indexOf(u"\nПримеры:\n  tallyfold-cli "_s);
        QVERIFY(statuses > help.output.indexOf(u"--version"_s));
        QVERIFY(examples > statuses);
    }

    // Each system's help gives its own paths and its own way to stop a run.
    void theHelpGivesItsSystemsPathsAndStops_data()
    {
        QTest::addColumn<HelpSystem>("system");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("saysNot");
        const QStringList posix{u"~/Загрузки/"_s, u"--result /media/card/ "_s, u"SIGINT"_s,
                                u"129, 130, 143"_s};
        // The exit codes carry their line start here because the POSIX text "129, 130, 143" also
        // contains "130, 143"; the bare numbers would match in both helps.
        const QStringList windows{u"\"%USERPROFILE%\\Downloads\\Война_и_мир\""_s,
                                  u"--result E:\\ "_s, u".\\mp3"_s, u"Ctrl+C"_s,
                                  u"\n  130, 143 "_s};
        QTest::newRow("POSIX") << HelpSystem::Posix << posix << windows;
        // The Windows row also forbids shorter fragments, so a stray SIGTERM or /media path is
        // caught even where the longer POSIX phrases are absent.
        QTest::newRow("Windows") << HelpSystem::Windows << windows
                                 << posix + QStringList{u"SIG"_s, u"129"_s, u"/media"_s};
    }

    void theHelpGivesItsSystemsPathsAndStops()
    {
        QFETCH(HelpSystem, system);
        QFETCH(QStringList, says);
        QFETCH(QStringList, saysNot);
        // The system is passed in, so both helps are checked on whichever system the tests run.
        const QString help = ParseCommandLine(Args({u"--help"_s}), {}, {}, system).output;
        for (const QString& text : says)
            QVERIFY2(help.contains(text), qPrintable(text));
        for (const QString& text : saysNot)
            QVERIFY2(!help.contains(text), qPrintable(text));
        // Both go on as the manual does after the stop.
        QVERIFY(help.contains(u"           (продолжится при следующем запуске).\n\nПримеры:\n"_s));
    }
};

// The .moc include below is needed because a Q_OBJECT class defined in a .cpp gets its meta-object
// code that way; without it the build does not link.
TALLYFOLD_TEST(CliOptionsTest)
#include "tst_CliOptions.moc"
