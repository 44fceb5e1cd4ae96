// SPDX-License-Identifier: GPL-3.0-or-later
// tallyfold: the program with its windows.
#include "Version.h"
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

} // namespace

int main(int argc, char** argv)
{
    if (AnswerOnTerminal(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(TALLYFOLD_PRODUCT));
    QApplication::setApplicationVersion(QStringLiteral(TALLYFOLD_VERSION));
    tallyfold::InstallQtRussian();
    tallyfold::RaiseOpenFileLimit();

    const std::unique_ptr<tallyfold::frmMain> window =
        tallyfold::StartUp(tallyfold::AppFolder(), tallyfold::ProgramArguments(argc, argv));
    if (!window)
        return 0;
    return QApplication::exec();
}
