// SPDX-License-Identifier: GPL-3.0-or-later
// tallyfold: the program with its windows.
#include "Version.h"
#include "app/BarPicture.h"
#include "app/DisplayReachable.h"
#include "app/SubMain.h"
#include "app/frmMain.h"
#include "services/paths/AllCorrector.h"
#include "services/platform/ModuleSysFunctions.h"
#include "services/program/Arguments.h"
#include "services/program/ProgramInfo.h"
#include "services/program/QtRussian.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

// --help and --version answer on the terminal before any window (or display)
// is needed.
bool AnswerOnTerminal(int argc, char** argv)
{
    if (argc != 2)
        return false;
    QString text;
    if (std::strcmp(argv[1], "--version") == 0)
        text = tallyfold::VersionText(QStringLiteral("tallyfold"));
    else if (std::strcmp(argv[1], "--help") == 0)
        text =
            QStringLiteral("Использование: tallyfold [1 | ПАПКА]\n"
                           "Готовит аудиокнигу для плейера из папки mp3-файлов (окно программы).\n"
                           "  1          подать звуковой сигнал, когда покажется окно\n"
                           "  ПАПКА      начать книгу с этой папки, как после «Открыть»\n"
                           "  --help     показать эту справку\n"
                           "  --version  показать версию и лицензию\n"
                           "Из терминала: tallyfold-cli --help");
    else
        return false;
    std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
    return true;
}

// What is left once Qt took its own options: "1", a folder, or nothing. An
// option of ours that does not exist is refused as the CLI refuses it.
QString UnknownOption(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(u'-') && argument.size() > 1)
            return argument;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (AnswerOnTerminal(argc, argv))
        return 0;
    if (!tallyfold::DisplayReachable(argc, argv)) {
        std::fputs(
            QStringLiteral("tallyfold: нет графического дисплея (DISPLAY или WAYLAND_DISPLAY "
                           "не задан); для терминала есть tallyfold-cli.\n")
                .toLocal8Bit()
                .constData(),
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    const QStringList arguments = tallyfold::ProgramArguments(argc, argv);
    if (const QString option = UnknownOption(arguments); !option.isEmpty()) {
        std::fputs((QStringLiteral("tallyfold: неизвестный параметр: ") + option +
                    QStringLiteral("\nПодробнее: tallyfold --help\n"))
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral(TALLYFOLD_PRODUCT));
    QApplication::setApplicationVersion(QStringLiteral(TALLYFOLD_VERSION));
    tallyfold::InstallQtRussian();
    // Every window of ours, the first run's picker too, shows the program's icon.
    QApplication::setWindowIcon(tallyfold::WindowIcon());
    tallyfold::RaiseOpenFileLimit();

    const std::unique_ptr<tallyfold::frmMain> window =
        tallyfold::StartUp(tallyfold::AppFolder(), arguments);
    if (!window)
        return 0;
    return QApplication::exec();
}
