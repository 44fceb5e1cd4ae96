// SPDX-License-Identifier: GPL-3.0-or-later
// The window program started from a terminal: without a display, with an
// option it does not have.
#include "TestMain.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Starts the built window program as a child process and checks how it refuses to run: its exit
// code, the end of its error output and an empty standard output. Each data row gives a platform,
// the arguments and the expected code and message. Every row builds its own environment and
// process, so nothing carries over from one to the next.
class ProgramOnTerminalTest : public QObject
{
    Q_OBJECT
private slots:
    void refusesWithAMessageAndAStatus_data()
    {
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, or none
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no display")
            << QString() << QStringList{} << 1
            << u"tallyfold: нет графического дисплея (DISPLAY или WAYLAND_DISPLAY не задан); для "
               u"терминала есть tallyfold-cli.\n"_s;
        QTest::newRow("no display, a folder given")
            << QString() << QStringList{u"/tmp"_s} << 1
            << u"tallyfold: нет графического дисплея (DISPLAY или WAYLAND_DISPLAY не задан); для "
               u"терминала есть tallyfold-cli.\n"_s;
        QTest::newRow("an option it has not")
            << u"offscreen"_s << QStringList{u"--frobnicate"_s} << 2
            << u"tallyfold: неизвестный параметр: --frobnicate\nПодробнее: tallyfold --help\n"_s;
    }

    void refusesWithAMessageAndAStatus()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child would inherit these from the test's own session; with them gone, the rows
        // without a platform have no display wherever the tests run.
        for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            environment.remove(name);
        if (!platform.isEmpty())
            environment.insert(u"QT_QPA_PLATFORM"_s, platform);
        environment.insert(u"XDG_CONFIG_HOME"_s, u"/nonexistent"_s); // no settings touched
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TALLYFOLD_GUI_PATH), arguments);
        // False also when the program could not be started at all, so a missing binary fails here.
        QVERIFY(process.waitForFinished(60000));
        // Checked first, since the exit code means something only after a normal exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Only the end is compared, so lines printed ahead of the message do no harm.
        QVERIFY2(err.endsWith(message), qPrintable(err));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }
};

TALLYFOLD_TEST(ProgramOnTerminalTest)
#include "tst_ProgramOnTerminal.moc"
