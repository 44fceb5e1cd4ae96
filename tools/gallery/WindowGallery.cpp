// SPDX-License-Identifier: GPL-3.0-or-later
// Shows one of the program's windows in a chosen state on the current display
// and saves a picture of it: what scripts/screenshots.sh puts together.
//
//   tallyfold-gallery WINDOW OUT.png     WINDOW: message, input, help, picker,
//                                        main-idle, main-ready, main-running
//                                        order (the F2 viewer)
//                                        (TALLYFOLD_GALLERY_DARK=1: on a dark
//                                        desktop palette)
//   tallyfold-gallery idle-cpu           CPU time of a message box waiting 5 s
//   tallyfold-gallery order-timing [N]   time from F2 to the order of N files
//                                        (10,000) on the screen
#include "app/WindowRun.h"
#include "app/frmMain.h"
#include "core/AppState.h"
#include "services/settings/IniEditor.h"
#include "services/settings/Settings.h"
#include "windows/FRMH.h"
#include "windows/ModMessage.h"
#include "windows/VEXIn.h"
#include "windows/Vexod.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;

namespace {

// Brings up one of the program's real windows, then saves a picture of the screen under it or
// prints a measured time. main picks the branch from the first argument. Calls such as ShowMessage
// hold main until their window closes, so WhenUp is armed first: its timer finds the window by
// title and runs a callback that saves and closes it. The main window and the order viewer have
// functions of their own, which run the event loop and end it with quit(). Those work on the
// program's one AppState, pointed at a temporary folder by ScratchState.
double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QWidget* VisibleWindow(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

// Once the window titled title is up and ready, runs then(window).
void WhenUp(const QString& title, std::function<bool(QWidget*)> ready,
            std::function<void(QWidget*)> then)
{
    // The timer has no parent and outlives this call, so the lambda copies what it needs and
    // disposes of the timer itself.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* window = VisibleWindow(title);
        if (!window || !ready(window))
            return;
        // Stopped before the picture is due: with a tick each 20 ms, then would be scheduled again
        // and again during the 300 ms wait.
        timer->stop();
        timer->deleteLater();
        // Let it paint before the picture is taken.
        QTimer::singleShot(300, window, [window, then] { then(window); });
    });
    timer->start(20);
}

// Ready once a push button has the focus, so that the picture shows it; without a focus widget the
// cast gives null and the wait goes on.
bool Settled(QWidget* window)
{
    return qobject_cast<QPushButton*>(window->focusWidget()) != nullptr;
}

bool Always(QWidget*)
{
    return true;
}

void Save(QWidget* window, const QString& out)
{
    // The frame takes in the title bar and border. Window 0 is the whole screen, so whatever lies
    // over the window at that moment is saved too.
    const QRect frame = window->frameGeometry();
    QApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(out);
}

// The program's state with its settings file in dir, as after a first run.
AppState& ScratchState(const QTemporaryDir& dir)
{
    AppState& app = TheAppState();
    // The slash is needed because file names are appended to AppDir as they are.
    app.AppDir = dir.path() + u'/';
    // Has to come before WriteFirstRunDefaults, which is given only the home folder and writes to
    // the file set here.
    SetSettingsFile(app.AppDir + u"Tallyfold.ini"_s);
    if (!WriteFirstRunDefaults(QDir::homePath() + u'/').ok())
        std::fprintf(stderr, "window-gallery: no settings file in %s\n", qPrintable(dir.path()));
    return app;
}

int ShowMain(const QString& state, const QString& out)
{
    // Declared before the window, so the folder is removed only after the window is gone.
    QTemporaryDir dir;
    ScratchState(dir);
    frmMain window;
    window.setWindowTitle(u"Tallyfold - 1.3.0"_s);
    window.show();
    if (state == u"main-ready"_s) {
        window.Namep()->setEnabled(true);
        window.ButtStart()->setEnabled(true);
        window.Namet()->setFocus();
        window.PlayCheck()->setChecked(true);
    } else if (state == u"main-running"_s) {
        const bool noStop = false;
        // run ends with this branch, before the event loop starts; the picture shows what its
        // calls left in the window.
        WindowRun run(window, noStop);
        run.Started(8, Transfer::Copy);
        run.FileDone(5, {63, 313});
    } else {
        window.ButtOpen()->setFocus();
    }
    WhenUp(u"Tallyfold - 1.3.0"_s, Always, [out](QWidget* shown) {
        Save(shown, out);
        QApplication::quit();
    });
    return QApplication::exec();
}

// A main window with a book of count files opened (no files on disk: the
// order viewer only plans), named Book7, as after Open.
void OpenBook(frmMain& window, AppState& app, int count)
{
    app.SourceFiles.clear();
    for (int k = 1; k <= count; ++k)
        app.SourceFiles.append(u"Глава %1.mp3"_s.arg(k));
    app.SourceFiles.append(QString());
    app.FileCount = count;
    window.Namep()->setEnabled(true);
    window.ButtStart()->setEnabled(true);
    window.Namet()->setText(u"Book7"_s);
    // Digits in the file numbers: 9999 still fits in 4, 10000 needs 5.
    window.Numet()->setText(count >= 10000 ? u"5"_s : u"4"_s);
}

int ShowOrder(const QString& out, int count, bool timing)
{
    QTemporaryDir dir;
    AppState& app = ScratchState(dir);
    frmMain window;
    window.setWindowTitle(u"Tallyfold - 1.3.0"_s);
    window.show();
    OpenBook(window, app, count);
    window.Namet()->setFocus();

    QElapsedTimer clock;
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&] {
        QWidget* viewer = VisibleWindow(u"Порядок файлов"_s);
        if (!viewer)
            return;
        poll->stop();
        if (timing) {
            // Counts from the key press until a poll finds the viewer visible, so it includes the
            // wait for the next 1 ms tick.
            std::printf("F2 to the order of %d files on the screen: %.3f s\n", count,
                        double(clock.nsecsElapsed()) / 1e9);
            viewer->close();
        } else {
            QTimer::singleShot(300, viewer, [viewer, out] {
                Save(viewer, out);
                viewer->close();
            });
        }
    });
    QTimer::singleShot(300, &window, [&] {
        // poll has to run before the key is sent, since sendEvent does not return until the viewer
        // closes and the ticks arrive in the viewer's own event loop.
        poll->start(1);
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(window.Namet(), &press); // returns when the viewer closed
        QApplication::quit();
    });
    return QApplication::exec();
}

// The colours of a common dark desktop theme.
void UseDarkPalette(QApplication& app)
{
    QPalette dark;
    const QColor window(49, 54, 59);
    const QColor text(239, 240, 241);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::AlternateBase, window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::ToolTipText})
        dark.setColor(role, text);
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    app.setPalette(dark);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("TALLYFOLD_GALLERY_DARK") == 1)
        UseDarkPalette(app);
    // QApplication takes out the options it knows, such as -platform, so the positions below count
    // only the tool's own arguments. A missing one reads as an empty string.
    const QStringList args = QApplication::arguments();
    const QString what = args.value(1);
    const QString out = args.value(2);

    if (what == u"idle-cpu"_s) {
        WhenUp(u"Сообщение."_s, Settled, [](QWidget* box) {
            // Taken after the box has settled, so the cost of opening it is not counted.
            const double before = CpuSeconds();
            QTimer::singleShot(5000, box, [box, before] {
                std::printf("CPU time while the message box waited 5 s: %.3f s\n",
                            CpuSeconds() - before);
                box->findChild<QPushButton*>(u"Mbutt1"_s)->click();
            });
        });
        // Style 97 gives the title that WhenUp looks for.
        ShowMessage(u"Сохранено успешно 12gkf-файлов!"_s, 97, u"not"_s);
        return 0;
    }
    if (what.startsWith(u"main-"_s))
        return ShowMain(what, out);
    if (what == u"order"_s)
        return ShowOrder(out, 12, false);
    // The second argument is a file count here, not a picture's path.
    if (what == u"order-timing"_s)
        return ShowOrder({}, args.value(2, u"10000"_s).toInt(), true);

    // Saving comes first: close() lets the blocked call return, and main then ends.
    const auto saveAndClose = [out](QWidget* window) {
        Save(window, out);
        window->close();
    };
    if (what == u"message"_s) {
        WhenUp(u"Вопрос"_s, Settled, saveAndClose);
        ShowMessage(u"Вы уверены, что ваш плейер поддерживает ogg?"_s, 67, u"not"_s);
    } else if (what == u"input"_s) {
        WhenUp(u"Создать новую папку"_s, Always, saveAndClose);
        InBox(u"Введите имя папки:"_s, u"Создать новую папку"_s, u"Новая папка"_s, 0, 0);
    } else if (what == u"help"_s) {
        QFile readMe(args.value(3));
        readMe.open(QIODevice::ReadOnly);
        WhenUp(u"Помощь"_s, Always, saveAndClose);
        VEXH(QString::fromUtf8(readMe.readAll()), u"Помощь"_s);
    } else if (what == u"picker"_s) {
        WhenUp(u"Открыть папку с mp3-файлами."_s, Always, saveAndClose);
        OpenDir(u"/usr/"_s, u"Открыть папку с mp3-файлами."_s);
    } else {
        std::fprintf(stderr, "unknown window: %s\n", qPrintable(what));
        return 2;
    }
    return 0;
}
