// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's encoding on Windows: CP1251 as the platform's profile
// calls and the earlier program read and write it, UTF-8 when the file says so.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/settings/IniEditor.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Checks which encoding a settings file is read and written in, by comparing raw bytes as well as
// decoded text. The constants spell the same words in each encoding, and the table combines them
// into a file before and after one write. Each row then takes the same path: put the file down if
// there is one, read rezult, write it, compare the bytes, read it again. Spelling the bytes out
// keeps the expected results independent of any converter.
const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kBooksAnsi = "\xCA\xED\xE8\xE3\xE8";                     // Книги in CP1251
const QByteArray kBooksUtf8 = "\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8"; // and in UTF-8
const QByteArray kGreekUtf8 = "\xCE\xB1";                                 // α, not in CP1251

// A deep folder, 300 characters after its drive: longer than the earlier
// program ever wrote, and read whole.
const QByteArray kDeepAnsi = QByteArray(kBooksAnsi + "\\").repeated(50);
// Built at start-up from the constants above. Within one file such objects are initialised in the
// order they are defined, so the short words must stay ahead of these.
const QByteArray kDeepUtf8 = QByteArray(kBooksUtf8 + "\\").repeated(50);
// Five letters and a backslash, fifty times, make 300 characters: 300 bytes in CP1251 but 550 in
// UTF-8.
const QString kDeep = u"Книги\\"_s.repeated(50);

} // namespace

class SettingsEncodingTest : public QObject
{
    Q_OBJECT
private slots:
    // The file before (empty: none), the value written to rezult, the
    // file after, and what rezult reads before and after the write.
    void encodingIsKept_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("readBefore");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("after");

        // These bytes cannot pass for UTF-8: CA announces a two-byte character, but ED is no
        // continuation byte.
        QTest::newRow("CP1251 file, as the earlier program or Notepad's ANSI wrote it")
            << QByteArray("[General]\r\nrezult=D:\\" + kBooksAnsi + "\\\r\n") << u"D:\\Книги\\"_s
            << u"E:\\Книги\\"_s << QByteArray("[General]\r\nrezult=E:\\" + kBooksAnsi + "\\\r\n");
        // The old rezult is plain ASCII, so only the book line shows the encoding; the choice has
        // to rest on the whole file, not on the line being replaced.
        QTest::newRow("UTF-8 file without a mark stays UTF-8")
            << QByteArray("[General]\r\nbook=" + kBooksUtf8 + "\r\nrezult=D:\\\r\n") << u"D:\\"_s
            << u"E:\\Книги\\"_s
            << QByteArray("[General]\r\nbook=" + kBooksUtf8 + "\r\nrezult=E:\\" + kBooksUtf8 +
                          "\\\r\n");
        QTest::newRow("UTF-8 file with a mark stays so")
            << QByteArray(kBom + "[General]\r\nrezult=D:\\\r\n") << u"D:\\"_s << u"E:\\Книги\\"_s
            << QByteArray(kBom + "[General]\r\nrezult=E:\\" + kBooksUtf8 + "\\\r\n");
        // ASCII text has the same bytes in both encodings and so gives no hint; CP1251 is the
        // choice then.
        QTest::newRow("ASCII file takes CP1251")
            << QByteArray("[General]\r\nrezult=D:\\\r\n") << u"D:\\"_s << u"E:\\Книги\\"_s
            << QByteArray("[General]\r\nrezult=E:\\" + kBooksAnsi + "\\\r\n");
        QTest::newRow("a new file in CP1251 when the value fits")
            << QByteArray() << u"0"_s << u"E:\\Книги\\"_s
            << QByteArray("[General]\r\nrezult=E:\\" + kBooksAnsi + "\\\r\n");
        // Alpha has no place in CP1251. The "0" read beforehand is what IniRead gives when there
        // is no file.
        QTest::newRow("a new file in UTF-8 with a mark when it does not")
            << QByteArray() << u"0"_s << u"E:\\α\\"_s
            << QByteArray(kBom + "[General]\r\nrezult=E:\\" + kGreekUtf8 + "\\\r\n");
        // Changing the encoding touches lines that were not being saved: book grows from five
        // bytes to ten while its text stays the same.
        QTest::newRow("a CP1251 file a value does not fit becomes UTF-8, nothing lost")
            << QByteArray("[General]\r\nbook=" + kBooksAnsi + "\r\nrezult=D:\\\r\n") << u"D:\\"_s
            << u"E:\\α\\"_s
            << QByteArray(kBom + "[General]\r\nbook=" + kBooksUtf8 + "\r\nrezult=E:\\" +
                          kGreekUtf8 + "\\\r\n");
        QTest::newRow("a 300-character folder in a CP1251 file, whole")
            << QByteArray("[General]\r\nrezult=D:\\" + kDeepAnsi + "\r\n") << u"D:\\"_s + kDeep
            << u"E:\\"_s + kDeep << QByteArray("[General]\r\nrezult=E:\\" + kDeepAnsi + "\r\n");
        QTest::newRow("a 300-character folder in a UTF-8 file, whole")
            << QByteArray(kBom + "[General]\r\nrezult=D:\\" + kDeepUtf8 + "\r\n")
            << u"D:\\"_s + kDeep << u"E:\\"_s + kDeep
            << QByteArray(kBom + "[General]\r\nrezult=E:\\" + kDeepUtf8 + "\r\n");
    }

    void encodingIsKept()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, readBefore);
        QFETCH(QString, written);
        QFETCH(QByteArray, after);
        // A new folder for each row, so no file from an earlier row can influence the choice of
        // encoding.
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"Tallyfold.ini"_s);
        if (!before.isEmpty())
            WriteBytes(ini, before);
        QCOMPARE(IniRead(ini, u"General"_s, u"rezult"_s), readBefore);
        QVERIFY(IniWrite(ini, u"General"_s, u"rezult"_s, written).ok());
        // Both this and the read after it are needed: reading back alone would also succeed if
        // reader and writer shared the same wrong encoding.
        QCOMPARE(ReadBytes(ini), after);
        QCOMPARE(IniRead(ini, u"General"_s, u"rezult"_s), written);
    }
};

TALLYFOLD_TEST(SettingsEncodingTest)
#include "tst_SettingsEncoding_win.moc"
