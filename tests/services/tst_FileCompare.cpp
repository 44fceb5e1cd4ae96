// SPDX-License-Identifier: GPL-3.0-or-later
// SameContent: two files are alike only byte for byte, to their ends.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/platform/FileCompare.h"

#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Writes two files that are equal or differ in one chosen byte or in length, and checks what
// SameContent says of them. The rows put the difference where a chunked comparison could miss it:
// at the start, at the end of a chunk, in the last byte and past the end of the shorter file. A
// last test keeps a failure apart from the answer "different".
class FileCompareTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir_;

private slots:
    void filesAreAlikeOnlyToTheirLastByte_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("changedAt"); // -1: unchanged
        QTest::addColumn<qsizetype>("otherSize");
        QTest::addColumn<bool>("same");
        // This is 3145733 bytes: three full MiB and a tail of five bytes, so the last-byte row
        // changes a byte in a short final piece.
        const qsizetype big = 3 * (qsizetype(1) << 20) + 5; // over several chunks
        QTest::newRow("alike") << big << qsizetype(-1) << big << true;
        QTest::newRow("empty") << qsizetype(0) << qsizetype(-1) << qsizetype(0) << true;
        QTest::newRow("the first byte") << big << qsizetype(0) << big << false;
        QTest::newRow("the last byte") << big << big - 1 << big << false;
        QTest::newRow("a chunk's last byte") << big << (qsizetype(1) << 20) - 1 << big << false;
        QTest::newRow("one byte longer") << big << qsizetype(-1) << big + 1 << false;
        // A file within one chunk is read in one go.
        QTest::newRow("small, alike")
            << qsizetype(4096) << qsizetype(-1) << qsizetype(4096) << true;
        QTest::newRow("small, the last byte")
            << qsizetype(4096) << qsizetype(4095) << qsizetype(4096) << false;
    }

    void filesAreAlikeOnlyToTheirLastByte()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, changedAt);
        QFETCH(qsizetype, otherSize);
        QFETCH(bool, same);
        const QString a = dir_.filePath(u"a"_s);
        const QString b = dir_.filePath(u"b"_s);
        WriteBytes(a, Pattern(7, size));
        QByteArray other = Pattern(7, otherSize);
        // Flipping the lowest bit changes the byte whatever its value was.
        if (changedAt >= 0)
            other[changedAt] = char(other[changedAt] ^ 1);
        WriteBytes(b, other);
        int chunks = 0;
        const Result<bool> compared = SameContent(a, b, [&] { ++chunks; });
        QVERIFY(compared.ok());
        QCOMPARE(compared.value, same);
        // Only equal files must be read to the end; a difference may stop the comparison early, so
        // the callback count is not checked then.
        if (same && size > (qsizetype(1) << 20))
            QVERIFY(chunks >= 3); // the window went on painting
    }

    void aFileThatIsNotThereIsNoAnswer()
    {
        const QString a = dir_.filePath(u"here"_s);
        WriteBytes(a, "x");
        // A missing file must come back as an error, not as a successful "not the same".
        QCOMPARE(SameContent(a, dir_.filePath(u"gone"_s)).error, ENOENT);
        QCOMPARE(SameContent(dir_.path(), a).ok(), false); // a folder
    }
};

TALLYFOLD_TEST(FileCompareTest)
#include "tst_FileCompare.moc"
