// SPDX-License-Identifier: GPL-3.0-or-later
// Copy and move onto a real card filesystem (FAT32 through fusefat), when
// card_targets.sh has mounted one and named it in TALLYFOLD_CARD_DIR.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/platform/FileCopy.h"
#include "services/platform/FileMove.h"
#include "services/platform/Folders.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Copies and moves files onto a mounted card, first from another filesystem and then within the
// card itself. initTestCase finds the card and makes the book folder, or skips the whole class
// when no card is named. The two tests share the card and run in the order they are declared: the
// second one's last check counts on the three files the first has left in the book.
class CardTargetTest : public QObject
{
    Q_OBJECT
private:
    QString card_;
    QTemporaryDir source_;

    QString Book() const { return card_ + u"Book7/"_s; }

private slots:
    void initTestCase()
    {
        card_ = qEnvironmentVariable("TALLYFOLD_CARD_DIR");
        if (card_.isEmpty())
            QSKIP("no card mounted: tests/services/card_targets.sh runs this on FAT32");
        // Book() and the tests append names straight to card_, so it must end in a slash.
        if (!card_.endsWith(u'/'))
            card_ += u'/';
        QVERIFY(MakeFolder(Book()).ok());
    }

    // Numbered in creation order, which is the order the player plays:
    // card_targets.sh reads it back from the image.
    void copyAndMoveFromAnotherFilesystem()
    {
        const QString from = source_.path() + u'/';
        for (int k = 1; k <= 3; ++k)
            WriteBytes(from + u"%1.mp3"_s.arg(k), Pattern(k, 20000 + k));
        WriteBytes(Book() + u"0001.gkf"_s, "an earlier run");
        QVERIFY(CopyFileReplacing(from + u"1.mp3"_s, Book() + u"0001.gkf"_s).ok());
        QCOMPARE(ReadBytes(Book() + u"0001.gkf"_s), Pattern(1, 20001));

        // No errno is -1, so a move that is never reported cannot pass for a success.
        QList<OpResult> results(3, OpResult{-1});
        FileMover mover([&](int index, OpResult result) { results[index] = result; });
        mover.Move(1, from + u"2.mp3"_s, Book() + u"0002.gkf"_s);
        mover.Move(2, from + u"3.mp3"_s, Book() + u"0003.gkf"_s);
        // Queued last but with index 0, so the results also show that each outcome goes to its own
        // index and not to the order of the calls.
        mover.Move(0, from + u"1.mp3"_s, Book() + u"0002.gkf"_s); // taken by then
        mover.Finish();
        QCOMPARE(results.at(1).error, 0);
        QCOMPARE(results.at(2).error, 0);
        QCOMPARE(results.at(0).error, EEXIST);
        QCOMPARE(ReadBytes(Book() + u"0002.gkf"_s), Pattern(2, 20002));
        QCOMPARE(ReadBytes(Book() + u"0003.gkf"_s), Pattern(3, 20003));
        // Only 1.mp3 is left: it was copied first and its later move was refused, while the other
        // two were moved away.
        QCOMPARE(Entries(from), QStringList{u"1.mp3"_s});
    }

    void moveWithinTheCard()
    {
        QVERIFY(MakeFolder(card_ + u"src"_s).ok() || QFileInfo::exists(card_ + u"src"_s));
        WriteBytes(card_ + u"src/4.mp3"_s, Pattern(4, 5000));
        WriteBytes(card_ + u"src/5.mp3"_s, Pattern(5, 5000));
        QVERIFY(MoveFileNoReplace(card_ + u"src/4.mp3"_s, Book() + u"0004.gkf"_s).ok());
        // The refused move must leave both sides alone: 0004.gkf keeps the bytes of 4.mp3, and
        // 5.mp3 stays in src.
        QCOMPARE(MoveFileNoReplace(card_ + u"src/5.mp3"_s, Book() + u"0004.gkf"_s).error, EEXIST);
        QCOMPARE(ReadBytes(Book() + u"0004.gkf"_s), Pattern(4, 5000));
        QCOMPARE(Entries(card_ + u"src"_s), QStringList{u"5.mp3"_s});
        QCOMPARE(Entries(Book()),
                 (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s, u"0004.gkf"_s}));
    }
};

TALLYFOLD_TEST(CardTargetTest)
#include "tst_CardTargets.moc"
