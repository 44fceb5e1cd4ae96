// SPDX-License-Identifier: GPL-3.0-or-later
// Win32 errors in the words the user reads, as on every other system.
#include "TestMain.h"
#include "services/platform/FailureReason.h"
#include "services/platform/Win32Error.h"

#include <windows.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Runs a table of Windows error codes and checks the Russian phrase the user gets for each row. A
// row holds a code and its words; the test body runs once per row, passes the code through
// Win32Errno and builds a FailureReason from the result. Both conversions are therefore tested as
// one chain, and a failing row is reported under the name of its code.
class Win32ErrnoTest : public QObject
{
    Q_OBJECT
private slots:
    void eachErrorHasWords_data()
    {
        QTest::addColumn<unsigned long>("error");
        QTest::addColumn<QString>("words");
        // Win32's codes are long: the column takes what Win32Errno does.
        const auto row = [](const char* name, unsigned long error, const QString& words) {
            QTest::newRow(name) << error << words;
        };
        row("ERROR_DIRECTORY", ERROR_DIRECTORY, u"не папка"_s);
        row("ERROR_WRITE_PROTECT", ERROR_WRITE_PROTECT, u"диск только для чтения"_s);
        row("ERROR_FILENAME_EXCED_RANGE", ERROR_FILENAME_EXCED_RANGE, u"слишком длинное имя"_s);
        row("ERROR_NOT_SAME_DEVICE", ERROR_NOT_SAME_DEVICE, u"папки на разных дисках"_s);
        row("ERROR_DIR_NOT_EMPTY", ERROR_DIR_NOT_EMPTY, u"папка не пуста"_s);
        row("ERROR_CANT_RESOLVE_FILENAME", ERROR_CANT_RESOLVE_FILENAME, u"на этом месте ссылка"_s);
        row("ERROR_TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES,
            u"слишком много открытых файлов"_s);
        row("ERROR_FILE_TOO_LARGE", ERROR_FILE_TOO_LARGE,
            u"файл слишком велик для этой файловой системы"_s);
        // This row and the next two expect the same words: a device that does not exist, one that
        // is not ready and one that was removed read alike to the user.
        row("ERROR_DEV_NOT_EXIST", ERROR_DEV_NOT_EXIST, u"устройство отключено"_s);
        row("ERROR_NOT_READY", ERROR_NOT_READY, u"устройство отключено"_s);
        row("ERROR_DEVICE_REMOVED", ERROR_DEVICE_REMOVED, u"устройство отключено"_s);
        row("ERROR_OUTOFMEMORY", ERROR_OUTOFMEMORY, u"недостаточно памяти"_s);
        row("ERROR_NOT_SUPPORTED", ERROR_NOT_SUPPORTED, u"не поддерживается файловой системой"_s);
    }

    void eachErrorHasWords()
    {
        // QFETCH finds a column by name and type, so this has to stay unsigned long as long as
        // addColumn declares it so.
        QFETCH(unsigned long, error);
        QFETCH(QString, words);
        QCOMPARE(FailureReason(Win32Errno(error)), words);
    }
};

TALLYFOLD_TEST(Win32ErrnoTest)
#include "tst_Win32Errno_win.moc"
