// SPDX-License-Identifier: GPL-3.0-or-later
// Paths in Windows form: ParentFolder, drive paths, AppFolder, and which
// files a folder lists (hidden and system ones left out, natural order).
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/listing/SubScanDir.h"
#include "services/paths/AllCorrector.h"
#include "services/paths/FuncDelSlesh.h"
#include "services/paths/PathForm.h"
#include "services/platform/ModuleAllFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <windows.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Checks how paths are cut, joined and recognised in Windows form, and which files a folder
// listing returns. The path tests work on strings alone, except for AppFolder, whose result must
// be an existing folder. The listing tests fill a temporary directory with names and attributes
// and compare the complete list, including its order and the empty entry that ends it.
class WindowsPathsTest : public QObject
{
    Q_OBJECT
private slots:
    void parentFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("folder") << u"C:\\Books\\Audio\\"_s << u"C:\\Books\\"_s;
        QTest::newRow("top folder") << u"C:\\Books\\"_s << u"C:\\"_s;
        QTest::newRow("drive root") << u"C:\\"_s << QString();
        QTest::newRow("root as the picker passes it") << u"C:\\\\"_s << u"C:\\"_s;
        QTest::newRow("no trailing backslash") << u"C:\\Books\\Audio"_s << u"C:\\"_s;
        QTest::newRow("top without backslash") << u"C:\\Books"_s << QString();
        // A network path comes back unchanged, as does a lone backslash.
        QTest::newRow("network path")
            << u"\\\\server\\share\\dir\\"_s << u"\\\\server\\share\\dir\\"_s;
        QTest::newRow("single backslash") << u"\\"_s << u"\\"_s;
        QTest::newRow("cyrillic") << u"D:\\Книги\\Сказки\\"_s << u"D:\\Книги\\"_s;
    }

    void parentFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(ParentFolder(path), parent);
    }

    void drivePathsAndJoins()
    {
        QVERIFY(IsRootedPath(u"C:\\"_s));
        QVERIFY(IsRootedPath(u"E:\\Книги\\"_s));
        QVERIFY(!IsRootedPath(u"\\\\server\\share\\"_s));
        QVERIFY(!IsRootedPath(u"books\\"_s));
        // A drive letter without its backslash does not count as rooted.
        QVERIFY(!IsRootedPath(u"C:"_s));
        QVERIFY(!IsRootedPath(QString()));
        QCOMPARE(JoinPath(u"C:\\a"_s, u"b"_s), u"C:\\a\\b"_s);
        // A separator already at the end of the first part is not doubled.
        QCOMPARE(JoinPath(u"C:\\"_s, u"b"_s), u"C:\\b"_s);
        QCOMPARE(AbsolutePath(u"C:/a/./b/../c"_s), u"C:\\a\\c"_s);
    }

    void appFolderIsADrivePathWithItsBackslash()
    {
        const QString folder = AppFolder();
        QVERIFY2(IsRootedPath(folder), qPrintable(folder));
        QVERIFY(folder.endsWith(u'\\'));
        QVERIFY(!folder.contains(u'/'));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void hiddenAndSystemFilesAreLeftOut()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(ProgramPath(dir.path()));
        for (const QString& name :
             {u"10.mp3"_s, u"2.mp3"_s, u"B.MP3"_s, u"a.mp3"_s, u"Глава 1.mp3"_s, u"hidden.mp3"_s,
              u"system.mp3"_s, u"readonly.mp3"_s, u"cover.jpg"_s})
            WriteBytes(root + name, "x");
        // The folder's name matches the mask, yet it must not appear among the files.
        QVERIFY(QDir(root).mkdir(u"folder.mp3"_s));
        const auto mark = [&](const QString& name, DWORD attribute) {
            QVERIFY(::SetFileAttributesW(reinterpret_cast<const wchar_t*>((root + name).utf16()),
                                         attribute));
        };
        mark(u"hidden.mp3"_s, FILE_ATTRIBUTE_HIDDEN);
        mark(u"system.mp3"_s, FILE_ATTRIBUTE_SYSTEM);
        mark(u"readonly.mp3"_s, FILE_ATTRIBUTE_READONLY);

        // The list starts with an entry of its own to show that ListFiles replaces old contents
        // instead of adding to them.
        QStringList files{u"old entry"_s};
        QVERIFY(ListFiles(root, files, u"*.mp3"_s).ok());
        // Numbers sort by value (2 before 10) and letters without regard to case (a before B). The
        // mask ignores case too, since B.MP3 is listed, and a read-only file is not left out.
        QCOMPARE(files, (QStringList{u"2.mp3"_s, u"10.mp3"_s, u"a.mp3"_s, u"B.MP3"_s,
                                     u"readonly.mp3"_s, u"Глава 1.mp3"_s, QString()}));
        // FolderExists is true for a plain file as well, but false for a hidden one.
        QVERIFY(FolderExists(root + u"a.mp3"_s));
        QVERIFY(!FolderExists(root + u"hidden.mp3"_s));
        QVERIFY(FolderExists(root + u"folder.mp3\\"_s));
        QVERIFY(!FolderExists(root + u"missing\\deeper\\"_s));
        // Lifted before dir is destroyed, because Windows refuses to delete a read-only file.
        mark(u"readonly.mp3"_s, FILE_ATTRIBUTE_NORMAL);
    }

    void namesOutsideTheAnsiCodePageAreListed()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(ProgramPath(dir.path()));
        // The check mark is in neither code page 1251 nor 1252, and U+1D11E needs two UTF-16
        // units.
        const QString name = u"Pokémon ✓ \U0001D11E.mp3"_s;
        WriteBytes(root + name, "x");
        QStringList files;
        QVERIFY(ListFiles(root, files, u"*.mp3"_s).ok());
        QCOMPARE(files, (QStringList{name, QString()}));
    }
};

TALLYFOLD_TEST(WindowsPathsTest)
#include "tst_WindowsPaths_win.moc"
