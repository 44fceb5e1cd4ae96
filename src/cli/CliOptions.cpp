// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include "Version.h"
#include "services/names/FileNames.h"
#include "services/names/FuncExclussionSimbols.h"
#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"
#include "services/program/ProgramInfo.h"
#include "services/settings/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tallyfold::cli {

namespace {

// Turns the arguments of tallyfold-cli into the options of a run, or into an exit code and a text
// for the caller to print. ParseCommandLine describes the options to Qt's parser, answers --help
// and --version, then checks the values one after another and leaves through Refuse, with code 2,
// at the first that fails. Only its last return carries options, so their presence alone tells
// that a run may start. The book name and the digit count are handed on as typed. The help is Qt's
// own text, with the program's name replaced and the exit codes and examples added.
ParseOutcome Refuse(const QString& message)
{
    return {std::nullopt, 2, message + u"\nПодробнее: tallyfold-cli --help"_s};
}

// How a run is stopped, and what it exits with then: Ctrl+C comes as
// SIGINT, Ctrl+Break as SIGTERM.
QString StopText(HelpSystem system)
{
    // The codes are 128 plus the signal's number: SIGHUP 1 gives 129, SIGINT 2 gives 130 and
    // SIGTERM 15 gives 143.
    if (system == HelpSystem::Windows)
        return u"  130, 143 запись остановлена клавишами Ctrl+C или Ctrl+Break\n"_s;
    return u"  129, 130, 143\n"
           u"           запись остановлена сигналом SIGHUP, SIGINT или SIGTERM\n"_s;
}

// Like Refuse's text, this ends without a line end, and as it closes the help, so does the help.
QString ExamplesText(HelpSystem system)
{
    if (system == HelpSystem::Windows)
        return u"  tallyfold-cli --name \"Война и мир\" \"%USERPROFILE%\\Downloads\\Война_и_мир\"\n"
               u"  tallyfold-cli --move --digits 3 --result E:\\ --name Book7 .\\mp3"_s;
    return u"  tallyfold-cli --name \"Война и мир\" ~/Загрузки/Война_и_мир\n"
           u"  tallyfold-cli --move --digits 3 --result /media/card/ --name Book7 ./mp3"_s;
}

// Qt's help names the program by the path it was started with (on Windows the
// whole path of the exe); ours names it as the manual does, and ends with what
// the manual adds.
QString HelpText(const QCommandLineParser& parser, HelpSystem system)
{
    QString text = parser.helpText();
    const QString started = QCoreApplication::arguments().value(0);
    // Only the first line, where Qt puts the usage, is searched, so the same words further down
    // stay as they are. Started as ./bin/tallyfold-cli, the program is shown there as
    // tallyfold-cli. An empty name must be kept out: indexOf finds an empty string at 0, and the
    // new name would land before the whole text.
    const qsizetype firstLineEnd = text.indexOf(u'\n');
    if (!started.isEmpty() && firstLineEnd > 0) {
        const qsizetype at = text.left(firstLineEnd).indexOf(started);
        if (at >= 0)
            text.replace(at, started.size(), u"tallyfold-cli"_s);
    }
    // The bracketed line after StopText finishes its sentence, so the two have to stay together.
    return text +
           u"\nКод возврата:\n"
           u"  0        все файлы на месте, плей лист записан;\n"
           u"  1        часть файлов или плей лист не записаны (причины в сообщении);\n"
           u"  2        неверные параметры, имя, число знаков или расширение;\n"
           u"  3        обработка остановлена до начала (мало места, папка книги занята…);\n"_s +
           StopText(system) +
           u"           (продолжится при следующем запуске).\n"
           u"\nПримеры:\n"_s +
           ExamplesText(system);
}

// Gives both folders the form CliOptions promises, so a file name can be appended to them
// directly.
QString AbsoluteFolder(const QString& path)
{
    return WithTrailingSeparator(AbsolutePath(path));
}

} // namespace

ParseOutcome ParseCommandLine(const QStringList& arguments, const QString& defaultResultDir,
                              const QString& noDefaultWhy, HelpSystem system)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Готовит аудиокнигу для плейера: копирует (или перемещает) mp3-файлы папки в папку книги "
        u"под номерами 0001.gkf, 0002.gkf, … и пишет плей лист M3U."_s);
    const QCommandLineOption name(u"name"_s, u"Имя книги (не короче 5 символов)."_s, u"ИМЯ"_s);
    // value() returns this default when the option is absent, so the copying below needs no isSet.
    // It also replaces the default in CliOptions; a new default has to be changed in both places
    // and in the help text, and the same goes for --ext.
    const QCommandLineOption digits(u"digits"_s, u"Число знаков в номере файла (по умолчанию 4)."_s,
                                    u"D"_s, u"4"_s);
    const QCommandLineOption ext(u"ext"_s, u"Расширение файлов книги (по умолчанию gkf)."_s,
                                 u"РАСШ"_s, u"gkf"_s);
    const QCommandLineOption result(u"result"_s,
                                    u"Папка результатов (по умолчанию «"_s + ResultFolderKey() +
                                        u"» из файла настроек)."_s,
                                    u"ПАПКА"_s);
    const QCommandLineOption move(u"move"_s, u"Перемещать файлы вместо копирования."_s);
    const QCommandLineOption inside(u"playlist-inside"_s, u"Положить плей лист в папку книги."_s);
    const QCommandLineOption priority(u"high-priority"_s,
                                      u"Повысить приоритет программы на время обработки."_s);
    const QCommandLineOption dryRun(u"dry-run"_s,
                                    u"Показать, что будет сделано, ничего не меняя."_s);
    const QCommandLineOption replace(
        u"replace"_s, u"Заменить файлы книги, если её папка уже есть (только при копировании)."_s);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s}, u"Показать эту справку."_s);
    const QCommandLineOption version(u"version"_s, u"Показать версию."_s);
    parser.addOptions(
        {name, digits, ext, result, move, inside, priority, dryRun, replace, help, version});
    parser.addPositionalArgument(u"ПАПКА_С_MP3"_s, u"Папка с mp3-файлами книги."_s);

    // Unlike process(), parse() neither prints nor ends the program, so an error comes back as a
    // ParseOutcome.
    if (!parser.parse(arguments))
        return Refuse(parser.errorText());
    // Answered before the checks for the folder and the name, so that --help works alone. An
    // unknown option beside it is still refused, since parse() has failed by then.
    if (parser.isSet(help))
        return {std::nullopt, 0, HelpText(parser, system)};
    if (parser.isSet(version))
        return {std::nullopt, 0, VersionText(u"tallyfold-cli"_s)};

    const QStringList positional = parser.positionalArguments();
    // A folder name with spaces and no quotes arrives as several arguments and is refused here:
    // Война и мир counts as three.
    if (positional.size() != 1)
        return Refuse(u"Укажите одну папку с mp3-файлами."_s);
    if (!parser.isSet(name))
        return Refuse(u"Укажите имя книги: --name ИМЯ."_s);

    CliOptions options;
    options.bookName = parser.value(name);
    options.digits = parser.value(digits);
    options.extension = parser.value(ext);
    options.move = parser.isSet(move);
    options.playlistInside = parser.isSet(inside);
    options.highPriority = parser.isSet(priority);
    options.dryRun = parser.isSet(dryRun);
    options.replace = parser.isSet(replace);

    // A move never replaces a target: with --replace it would only write a
    // playlist of the files that did not arrive over the earlier book's.
    if (options.move && options.replace)
        return Refuse(u"Перемещение не заменяет файлы: --replace не сочетается с --move."_s);

    // An empty value is possible despite the default, by --ext "". A leading dot counts as a
    // character, so .gkf has four and is refused.
    if (options.extension.isEmpty() || options.extension.size() > 3)
        return Refuse(u"Расширение должно содержать от 1 до 3 символов: \""_s + options.extension +
                      u"\"."_s);
    if (const QString ch = FindForbiddenChar(options.extension); !ch.isEmpty())
        return Refuse(u"Символ \""_s + ch + u"\" не может присутствовать в расширении файла!"_s);

    // Whether it must exist is the run's to say: a book whose sources have
    // all gone into it is still finished by the same command.
    options.sourceDir = AbsoluteFolder(positional.first());

    // An explicit --result wins even when it is empty; it does not fall back to the default.
    const QString resultDir = parser.isSet(result) ? parser.value(result) : defaultResultDir;
    // "0" counts as no folder, whether it is the default or typed. A folder of that name can still
    // be given as ./0.
    if (resultDir.isEmpty() || resultDir == u"0"_s)
        return Refuse(u"Укажите папку результатов: --result ПАПКА."_s +
                      (noDefaultWhy.isEmpty() ? QString() : u'\n' + noDefaultWhy));
    // Unlike the source folder, this one has to exist before the run. The message shows the path
    // as it was given, not the absolute one.
    if (!FolderExists(AbsoluteFolder(resultDir)))
        return Refuse(u"Папка результатов не найдена: "_s + ShownFileName(resultDir));
    options.resultDir = AbsoluteFolder(resultDir);
    return {options, 0, {}};
}

} // namespace tallyfold::cli
