// SPDX-License-Identifier: GPL-3.0-or-later
// The words a failure is told in.
#include "TestMain.h"
#include "services/platform/FailureReason.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Checks the Russian words FailureReason gives for an errno, in three groups. Several numbers that
// mean a vanished device share one phrase, the common errors of a run have a phrase each or nearly
// so, and other numbers fall back to the number with the system's own text. Each group is a table
// of rows and a method that compares one row, with no state between them.
class FailureReasonTest : public QObject
{
    Q_OBJECT
private slots:
    void aCardThatWentAway_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("ENODEV") << ENODEV;
        QTest::newRow("ENXIO") << ENXIO;
        QTest::newRow("ENOTCONN: a FUSE server gone") << ENOTCONN;
        QTest::newRow("ECONNABORTED") << ECONNABORTED;
    }

    void aCardThatWentAway()
    {
        QFETCH(int, error);
        QCOMPARE(FailureReason(error), u"устройство отключено"_s);
    }

    // What the file jobs, the card and the system can answer, on both systems.
    void eachErrorOfARunHasWords_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("words");
        QTest::newRow("ENOSPC") << ENOSPC << u"нет места на диске"_s;
        QTest::newRow("ENOTDIR") << ENOTDIR << u"не папка"_s;
        QTest::newRow("EISDIR") << EISDIR << u"на этом месте папка"_s;
        QTest::newRow("ENOTEMPTY") << ENOTEMPTY << u"папка не пуста"_s;
        QTest::newRow("ELOOP") << ELOOP << u"на этом месте ссылка"_s;
        QTest::newRow("EROFS") << EROFS << u"диск только для чтения"_s;
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << u"слишком длинное имя"_s;
        QTest::newRow("EXDEV") << EXDEV << u"папки на разных дисках"_s;
        // This and the next row expect the same words, though EMFILE is the limit of one process
        // and ENFILE that of the whole system.
        QTest::newRow("EMFILE") << EMFILE << u"слишком много открытых файлов"_s;
        QTest::newRow("ENFILE") << ENFILE << u"слишком много открытых файлов"_s;
        QTest::newRow("ETXTBSY") << ETXTBSY << u"файл занят другой программой"_s;
        QTest::newRow("EFBIG") << EFBIG << u"файл слишком велик для этой файловой системы"_s;
        QTest::newRow("EOVERFLOW") << EOVERFLOW << u"размер или время файла не умещаются"_s;
        QTest::newRow("EIO") << EIO << u"ошибка ввода-вывода"_s;
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << u"не поддерживается файловой системой"_s;
        QTest::newRow("ENOMEM") << ENOMEM << u"недостаточно памяти"_s;
#ifdef ESTALE // none on Windows
        QTest::newRow("ESTALE") << ESTALE << u"файл больше недоступен"_s;
#endif
    }

    void eachErrorOfARunHasWords()
    {
        QFETCH(int, error);
        QFETCH(QString, words);
        QCOMPARE(FailureReason(error), words);
    }

    // One without words of its own is told by its number and the system's text.
    void anotherErrorGivesTheSystemsText_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("EMLINK") << EMLINK;
        QTest::newRow("EINVAL") << EINVAL;
        // strerror has some text even for a number it does not know, so the fallback must work
        // here too.
        QTest::newRow("no such number") << 4321;
    }

    void anotherErrorGivesTheSystemsText()
    {
        QFETCH(int, error);
        // The expected text is asked of the system at run time, since it differs between platforms
        // and locales.
        const QString system = QString::fromLocal8Bit(std::strerror(error));
        QVERIFY(!system.isEmpty());
        // With EINVAL as 22 on Linux the whole reads "ошибка 22: " and then the system's text.
        QCOMPARE(FailureReason(error), u"ошибка "_s + QString::number(error) + u": "_s + system);
    }
};

TALLYFOLD_TEST(FailureReasonTest)
#include "tst_FailureReason.moc"
