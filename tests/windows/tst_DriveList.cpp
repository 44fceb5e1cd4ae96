// SPDX-License-Identifier: GPL-3.0-or-later
// The drive list: the drive that holds a path, and the root first.
#include "TestMain.h"
#include "windows/DriveList.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Checks that DriveOf picks the index of the drive holding a path, using a made-up list, and that
// the real list from MountedDrives starts with the root.
class DriveListTest : public QObject
{
    Q_OBJECT
private slots:
    void theDriveThatHoldsAPath()
    {
        const QList<Drive> drives{{u"/"_s, u"/"_s},
                                  {u"/media/card"_s, u"/media/card"_s},
                                  {u"/media/card2"_s, u"/media/card2"_s}};
        QCOMPARE(DriveOf(drives, u"/home/u/"_s), 0);
        QCOMPARE(DriveOf(drives, u"/media/card/Book7/"_s), 1);
        QCOMPARE(DriveOf(drives, u"/media/card2/"_s), 2);
        // "/media/cardigan/" begins with the text "/media/card" but lies outside that folder, so
        // only the root, index 0, holds it. Whole path components must match.
        QCOMPARE(DriveOf(drives, u"/media/cardigan/"_s), 0);
    }

    void theRootIsListedFirst()
    {
        const QList<Drive> drives = MountedDrives();
        QVERIFY(!drives.isEmpty());
        QCOMPARE(drives.first().root, u"/"_s);
    }
};

TALLYFOLD_TEST(DriveListTest)
#include "tst_DriveList.moc"
