// SPDX-License-Identifier: GPL-3.0-or-later
// ReadTextFile and WriteTextFile.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/text/OpinSaving.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Checks the conversion between CP1251 files and QString text in both directions. Reading ends
// every line with CR LF and treats paths with nothing to read as empty text, while writing adds
// the last line end and replaces the old contents. Each test or data row works in its own
// QTemporaryDir.
class TextFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void readSplitsLinesAtCrLfAndLoneCr_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << u"a\r\nb\r\n"_s;
        QTest::newRow("last line unterminated") << QByteArray("a\r\nb") << u"a\r\nb\r\n"_s;
        QTest::newRow("lone cr ends a line") << QByteArray("a\rb") << u"a\r\nb\r\n"_s;
        // LF ends no line, so these bytes are one unterminated line and CR LF is added after the
        // last LF.
        QTest::newRow("lf stays inside") << QByteArray("a\nb\n") << u"a\nb\n\r\n"_s;
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx") << u"\r\n\r\nx\r\n"_s;
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("cp1251 help") << QByteArray("\xCF\xEE\xEC\xEE\xF9\xFC") << u"Помощь\r\n"_s;
    }

    void readSplitsLinesAtCrLfAndLoneCr()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ReadMe.txt"_s);
        WriteBytes(path, bytes);
        QCOMPARE(ReadTextFile(path).value, text);
    }

    void readOfMissingFolderOrHiddenFileIsEmpty()
    {
        QTemporaryDir dir;
        WriteBytes(dir.filePath(u".hidden"_s), "x");
        for (const QString& path :
             {dir.filePath(u"absent.txt"_s), dir.path(), dir.filePath(u".hidden"_s)}) {
            // A missing file, a folder and a dot file all give success with empty text, so a
            // caller cannot tell them from an empty file.
            const Result<QString> text = ReadTextFile(path);
            QVERIFY2(text.ok(), qPrintable(path));
            QCOMPARE(text.value, QString());
        }
    }

    void writeEndsWithCrLfInCp1251AndReplacesOldContents()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"list.m3u"_s);
        // The old 100 bytes outnumber the 26 written next, so any left over would show in the
        // comparison.
        WriteBytes(path, QByteArray(100, 'x'));
        QVERIFY(WriteTextFile(path, u"#EXTM3U\r\nСказки\\0001.gkf"_s).ok());
        QCOMPARE(ReadBytes(path), QByteArray("#EXTM3U\r\n\xD1\xEA\xE0\xE7\xEA\xE8\\0001.gkf\r\n"));
    }

    void writeIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        // The parent folder is not created on the way; its absence comes back as ENOENT.
        QCOMPARE(WriteTextFile(dir.filePath(u"missing/list.m3u"_s), u"x"_s).error, ENOENT);
    }
};

TALLYFOLD_TEST(TextFilesTest)
#include "tst_TextFiles.moc"
