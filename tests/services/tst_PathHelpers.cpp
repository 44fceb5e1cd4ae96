// SPDX-License-Identifier: GPL-3.0-or-later
// ParentFolder, FindForbiddenChar, FolderExists, IsRootedPath, JoinPath, AppFolder.
#include "TestMain.h"
#include "services/names/FuncExclussionSimbols.h"
#include "services/paths/AllCorrector.h"
#include "services/paths/FuncDelSlesh.h"
#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Pins down the string rules for folder paths and names, plus a few checks against real folders on
// disk. Where a test has a twin ending in _data, Qt Test runs the twin first to build a table,
// then calls the test once per row, and QFETCH picks the columns up by name. The other tests stand
// alone. No state is kept in the class, so a test can be added or moved without regard to order.
class PathHelpersTest : public QObject
{
    Q_OBJECT
private slots:
    void parentFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("folder") << u"/books/audio/"_s << u"/books/"_s;
        QTest::newRow("top folder") << u"/books/"_s << u"/"_s;
        QTest::newRow("root") << u"/"_s << QString();
        QTest::newRow("root as the picker passes it") << u"//"_s << u"/"_s;
        // The closing slash matters to ParentFolder: "/books/audio/" gives "/books/", but the same
        // path without the slash gives "/", so a caller that drops it climbs one level too far.
        QTest::newRow("no trailing slash drops two levels") << u"/books/audio"_s << u"/"_s;
        QTest::newRow("top without slash") << u"books/x"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("cyrillic") << u"/книги/сказки/"_s << u"/книги/"_s;
    }

    void parentFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        // QString compares null and empty as equal, so rows expecting QString() accept either.
        QCOMPARE(ParentFolder(path), parent);
    }

    void forbiddenChar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::newRow("colon") << u"Bo:ok1"_s << u":"_s;
        // Position in the text decides, not the order of a list: '?' at index 1 wins over '*' at
        // index 3.
        QTest::newRow("first by position") << u"a?b*c"_s << u"?"_s;
        QTest::newRow("none") << u"Сказки 2"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("tab") << u"a\tb."_s << u"\t"_s;
        QTest::newRow("line break") << u"Book\r\n7x"_s << u"\r"_s;
        QTest::newRow("delete") << u"Book\x7f"_s << u"\x7f"_s;
        // Inside the literal, \0 followed by 1 would be read as the single octal escape \01, so
        // the NUL is joined on as a QChar. The expected string has length one, unlike the empty
        // result for a clean name.
        QTest::newRow("nul") << (u"Book"_s + QChar(0) + u"1"_s) << QString(QChar(0));
        const QString all = u"*\\|<>:\"?/"_s;
        for (const QChar ch : all)
            QTest::addRow("only %c", ch.toLatin1()) << (u"name"_s + ch) << QString(ch);
    }

    void forbiddenChar()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QCOMPARE(FindForbiddenChar(text), found);
    }

    void folderExists()
    {
        QTemporaryDir dir;
        // Without the separator, root + "sub" would name a sibling of the temporary folder instead
        // of an entry in it.
        const QString root = WithTrailingSeparator(dir.path());
        QVERIFY(QDir(root).mkdir(u"sub"_s));
        QVERIFY(QDir(root).mkdir(u".hidden"_s));
        QFile file(root + u"file.mp3"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QVERIFY(FolderExists(root + u"sub/"_s));
        QVERIFY(FolderExists(root + u"sub"_s));
        QVERIFY(FolderExists(root + u"file.mp3"_s)); // a file without '/' counts
        // The closing slash asks for a folder, so the file found a line earlier no longer counts.
        QVERIFY(!FolderExists(root + u"file.mp3/"_s));
        QVERIFY(!FolderExists(root + u"missing/deeper/"_s));
        QVERIFY(!FolderExists(QString()));
        QVERIFY(!FolderExists(root + u".hidden"_s)); // a dot name is hidden
        QVERIFY(FolderExists(root + u".hidden/"_s)); // but a folder all the same
    }

    void rootedPathsAndJoins()
    {
        QVERIFY(IsRootedPath(u"/"_s));
        QVERIFY(IsRootedPath(u"/home/u/"_s));
        QVERIFY(!IsRootedPath(u"books/"_s));
        QVERIFY(!IsRootedPath(QString()));
        QCOMPARE(JoinPath(u"/a"_s, u"b"_s), u"/a/b"_s);
        QCOMPARE(JoinPath(u"/a/"_s, u"b"_s), u"/a/b"_s);
        QCOMPARE(JoinPath(u"/"_s, u"b"_s), u"/b"_s);
        // Join leaves exactly one slash between the parts, even when the folder comes in with two.
        QCOMPARE(JoinPath(u"//"_s, u"b"_s), u"/b"_s);
    }

    void withoutTrailingSeparator_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with one") << u"/books/audio/"_s << u"/books/audio"_s;
        QTest::newRow("without") << u"/books/audio"_s << u"/books/audio"_s;
        QTest::newRow("doubled") << u"/books//"_s << u"/books"_s;
        QTest::newRow("root") << u"/"_s << u"/"_s;
        QTest::newRow("root as the picker passes it") << u"//"_s << u"/"_s;
        QTest::newRow("drive root") << u"C:/"_s << u"C:/"_s;
        // On Windows a bare "C:" means the current folder of that drive, so the root keeps its
        // slash and gains one when it is missing.
        QTest::newRow("drive root without") << u"C:"_s << u"C:/"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void withoutTrailingSeparator()
    {
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        // In the system's separators: "C:\" on Windows.
        QCOMPARE(WithoutTrailingSeparator(QDir::toNativeSeparators(folder)),
                 QDir::toNativeSeparators(shown));
    }

    void appFolderEndsWithSeparator()
    {
        const QString folder = AppFolder();
        QVERIFY(folder.endsWith(u'/'));
        // Together with the check before it, this demands exactly one closing slash.
        QVERIFY(!folder.endsWith(u"//"_s));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

// Q_OBJECT in a .cpp file needs moc's output included after the class, hence the include that
// follows.
TALLYFOLD_TEST(PathHelpersTest)
#include "tst_PathHelpers.moc"
