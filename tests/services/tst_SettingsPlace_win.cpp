// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file lives on Windows, and folder values read back in
// Windows form.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/paths/PathForm.h"
#include "services/settings/IniEditor.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Checks on Windows how IniReadFolder completes a folder value and where ResolveIniPath puts the
// settings file for a given program folder. The tests that need files build them in a
// QTemporaryDir of their own and the class has no fields, so no test depends on another. APPDATA
// is taken from the real environment and serves to form the expected paths.
class SettingsPlaceTest : public QObject
{
    Q_OBJECT
private slots:
    void folderValuesGetTheirBackslash_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("folder");
        QTest::newRow("edited by hand") << QByteArray("D:\\Books") << u"D:\\Books\\"_s;
        QTest::newRow("as written") << QByteArray("D:\\Books\\") << u"D:\\Books\\"_s;
        QTest::newRow("drive root") << QByteArray("E:\\") << u"E:\\"_s;
        // A share keeps its form: \\server\share comes back without a closing backslash, while
        // D:\Books gains one.
        QTest::newRow("network path stays as it is")
            << QByteArray("\\\\server\\share") << u"\\\\server\\share"_s;
        QTest::newRow("no path stays as it is") << QByteArray("0") << u"0"_s;
    }

    void folderValuesGetTheirBackslash()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QString ini = JoinPath(ProgramPath(dir.path()), u"Tallyfold.ini"_s);
        WriteBytes(ini, "[General]\r\nrezult=" + value + "\r\n");
        QCOMPARE(IniReadFolder(ini, u"General"_s, u"rezult"_s), folder);
    }

    void besideTheProgramWhereItMayWrite()
    {
        QTemporaryDir dir;
        const QString app = WithTrailingSeparator(ProgramPath(dir.path()));
        // The folder already ends in a separator, so the file name can be appended directly to
        // form the expected path.
        QCOMPARE(ResolveIniPath(app), app + u"Tallyfold.ini"_s);
        // Asking leaves nothing behind.
        QCOMPARE(Entries(app), QStringList());
    }

    // The installer leaves its mark beside the programs: such a copy keeps
    // each user's settings under APPDATA though its folder is writable, and
    // one from before the mark keeps no settings beside it either.
    void installedCopyInAppData_data()
    {
        QTest::addColumn<bool>("markIsFolder");
        QTest::addColumn<bool>("iniBeside");
        QTest::newRow("the mark") << false << false;
        QTest::newRow("the mark, an older install's settings beside") << false << true;
        QTest::newRow("a folder of the mark's name is no mark") << true << false;
    }

    void installedCopyInAppData()
    {
        QFETCH(bool, markIsFolder);
        QFETCH(bool, iniBeside);
        QTemporaryDir dir;
        const QString app = WithTrailingSeparator(ProgramPath(dir.path()));
        // The same name is made once as a folder and otherwise as a file, since only a file counts
        // as the mark.
        if (markIsFolder)
            QVERIFY(QDir(app).mkdir(u"Tallyfold.installed"_s));
        else
            WriteBytes(app + u"Tallyfold.installed"_s, "Tallyfold 1.3.0\r\n");
        // Settings beside the program must not outweigh the mark: this row still expects the
        // APPDATA path.
        if (iniBeside)
            WriteBytes(app + u"Tallyfold.ini"_s, "[General]\r\nrezult=D:\\\r\n");
        const QString appData =
            JoinPath(qEnvironmentVariable("APPDATA"), u"Tallyfold\\Tallyfold.ini"_s);
        QCOMPARE(ResolveIniPath(app), markIsFolder ? app + u"Tallyfold.ini"_s : appData);
    }

    void inAppDataWhereItMayNot()
    {
        const QString appData = qEnvironmentVariable("APPDATA");
        // The expected path is built on APPDATA, so without it the comparison would mean nothing.
        QVERIFY(!appData.isEmpty());
        // A folder that does not exist cannot take a file, so it stands for one the program may
        // not write to.
        QCOMPARE(ResolveIniPath(u"C:\\No such folder\\"_s),
                 JoinPath(appData, u"Tallyfold\\Tallyfold.ini"_s));
    }
};

TALLYFOLD_TEST(SettingsPlaceTest)
#include "tst_SettingsPlace_win.moc"
