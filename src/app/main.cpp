// tallyfold: the program with its windows.
#include "Version.h"
#include "app/SubMain.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "services/AllCorrector.h"
#include "services/QtRussian.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(TALLYFOLD_PRODUCT));
    QApplication::setApplicationVersion(QStringLiteral(TALLYFOLD_VERSION));
    tallyfold::InstallQtRussian();

    const std::unique_ptr<tallyfold::frmMain> window = tallyfold::StartUp(
        tallyfold::TheAppState(), tallyfold::AppFolder(), QApplication::arguments().mid(1));
    if (!window)
        return 0;
    return QApplication::exec();
}
