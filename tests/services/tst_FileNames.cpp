// SPDX-License-Identifier: GPL-3.0-or-later
// File names kept byte for byte, and shown as a person reads them.
#include "TestMain.h"
#include "services/names/FileNames.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;

class FileNamesTest : public QObject
{
    Q_OBJECT
private slots:
    void bytesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("01 intro.mp3") << u"01 intro.mp3"_s;
        QTest::newRow("utf-8 cyrillic") << u"Глава 1.mp3"_s.toUtf8() << u"Глава 1.mp3"_s;
        QTest::newRow("cp1251") << QByteArray("\xc3\xeb\xe0\xe2\xe0 1.mp3") << u"Глава 1.mp3"_s;
        // Valid UTF-8 pieces in a name that is not UTF-8 as a whole are CP1251 too.
        QTest::newRow("mixed") << QByteArray("\xd0\x93 \xff.mp3") << u"Р“ я.mp3"_s;
        QTest::newRow("lone continuation byte") << QByteArray("a\x80.mp3") << u"aЂ.mp3"_s;
    }

    void bytesSurviveTheRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString name = FileNameFromBytes(bytes);
        QCOMPARE(FileNameToBytes(name), bytes);
        QCOMPARE(ShownFileName(name), shown);
        // A folder path of ordinary text before the name keeps both intact.
        QCOMPARE(FileNameToBytes(u"/home/Книги/"_s + name), u"/home/Книги/"_s.toUtf8() + bytes);
    }
};

TALLYFOLD_TEST(FileNamesTest)
#include "tst_FileNames.moc"
