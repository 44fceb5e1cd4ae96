// SPDX-License-Identifier: GPL-3.0-or-later
// Which charset the CLI writes in under a locale, and which code page it
// writes in on Windows, console or not.
#include "TestMain.h"
#include "cli/OutputEncoding.h"

using namespace Qt::StringLiterals;
using namespace tallyfold::cli;

// Feeds table rows to OutputCharset and ChooseWindowsOutput and compares what they return. Qt Test
// runs each slot ending in _data first, then the slot of the same name once per row, so column
// names and types must match the QFETCH lines. The codeset, the console state and the code pages
// all go in as arguments, so no row depends on the machine's own locale or console.
class OutputEncodingTest : public QObject
{
    Q_OBJECT
private slots:
    void theLocalesCharsetUnlessItIsPlainAscii_data()
    {
        QTest::addColumn<QByteArray>("codeset");
        QTest::addColumn<QByteArray>("written");
        // What glibc says under LANG=C, POSIX, env -i or a locale not installed.
        QTest::newRow("glibc's ASCII") << QByteArray("ANSI_X3.4-1968") << QByteArray("UTF-8");
        QTest::newRow("ASCII") << QByteArray("ASCII") << QByteArray("UTF-8");
        // The match on ASCII names must ignore case, or this row would come back as "us-ascii".
        QTest::newRow("US-ASCII, lower case") << QByteArray("us-ascii") << QByteArray("UTF-8");
        QTest::newRow("no charset") << QByteArray() << QByteArray("UTF-8");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("UTF-8");
        // From here on a charset that is not ASCII must come back under the name it went in with.
        QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << QByteArray("KOI8-R");
        QTest::newRow("CP1251") << QByteArray("CP1251") << QByteArray("CP1251");
        QTest::newRow("ISO-8859-5") << QByteArray("ISO-8859-5") << QByteArray("ISO-8859-5");
    }

    void theLocalesCharsetUnlessItIsPlainAscii()
    {
        QFETCH(QByteArray, codeset);
        QFETCH(QByteArray, written);
        QCOMPARE(OutputCharset(codeset), written);
    }

    void aConsoleOrElseItsCodePageOrElseTheAnsiOne_data()
    {
        QTest::addColumn<bool>("console");
        // Rows need the u suffix: Qt Test checks a value's type against its column, and a plain
        // 866 would be an int.
        QTest::addColumn<unsigned>("consoleCodePage");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<unsigned>("codePage");
        // Wide output uses no code page, so 0 is expected and the 866 passed in must not show up
        // in the result.
        QTest::newRow("a console, whatever its code page") << true << 866u << true << 0u;
        QTest::newRow("a pipe in a CP866 console (more)") << false << 866u << false << 866u;
        QTest::newRow("a file in a UTF-8 console (chcp 65001)")
            << false << 65001u << false << 65001u;
        // A console code page of 0 means there is none, so the choice falls to the third argument
        // of ChooseWindowsOutput, 1251.
        QTest::newRow("a pipe without a console") << false << 0u << false << 1251u;
    }

    void aConsoleOrElseItsCodePageOrElseTheAnsiOne()
    {
        QFETCH(bool, console);
        QFETCH(unsigned, consoleCodePage);
        QFETCH(bool, wide);
        QFETCH(unsigned, codePage);
        const WindowsOutput output = ChooseWindowsOutput(console, consoleCodePage, 1251);
        QCOMPARE(output.console, wide);
        QCOMPARE(output.codePage, codePage);
    }
};

TALLYFOLD_TEST(OutputEncodingTest)
#include "tst_OutputEncoding.moc"
