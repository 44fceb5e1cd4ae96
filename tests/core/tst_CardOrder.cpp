// SPDX-License-Identifier: GPL-3.0-or-later
// A book folder laid out again in numbered order on a card, and the files a
// layout cut short left beside the book brought back.
#include "RunFixtures.h"
#include "TestMain.h"
#include "core/CardOrder.h"
#include "services/platform/FailureReason.h"
#include "services/platform/PosixCalls.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Runs the layout of a book folder and its recovery on real files in a temporary folder, while a
// scripted OrderProbe answers how the volume keeps and lists its entries. LayOutBook moves the
// files out to a folder beside the book and back again, so four files take eight renames;
// RestoreLaidOut brings back what an interrupted layout left aside. A fault hook sees each rename
// and can count it, fail it or change the folders just before it. BookOnCard comes first in these
// tests, since it makes the folders and holds them. The type is declared here, outside any
// namespace, so that it can be a table column.
Q_DECLARE_METATYPE(EntryOrder)

namespace {

const QStringList kBook = {u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s, u"BOOK_007.m3u"_s};
// The same four names with 0003 ahead of 0002 and the playlist in between.
const QStringList kScrambled = {u"0001.gkf"_s, u"0003.gkf"_s, u"BOOK_007.m3u"_s, u"0002.gkf"_s};

} // namespace

// The fixture's members are replaced before each row, so a row that fails halfway cannot disturb
// the next.
class CardOrderTest : public QObject
{
    Q_OBJECT
private:
    // Held by pointer because QTemporaryDir cannot be reassigned; replacing the object removes the
    // old folder with its contents.
    std::unique_ptr<RunScratch> scratch_;
    AppState state_;
    int renames_ = 0;

    // Ends with a slash so that names can be appended; where the folder itself is to be replaced
    // by a link, chopped(1) takes it off.
    QString Aside() const { return scratch_->Result() + OrderFolderName(u"Book7"_s) + u'/'; }

    // The book's files in its folder (file k holds pattern k), held as a run holds it.
    RunFolders BookOnCard(const QStringList& names)
    {
        // No source files are needed, but Make also sets the source and result folders in the
        // state, which Held reads. The book folder is made before Held because it is held only
        // when it exists.
        scratch_->Make(state_, 0);
        QDir().mkpath(scratch_->Book());
        // Content and length both depend on k (file 2 has 102 bytes), so two files that changed
        // places would be noticed.
        for (qsizetype k = 0; k < names.size(); ++k)
            WriteBytes(scratch_->Book() + names[k], Pattern(int(k), 100 + int(k)));
        return RunScratch::Held(state_);
    }

    // Every file of the book exactly once, in the book folder or aside, with
    // its bytes; how many stand aside.
    int Placed(const QStringList& names)
    {
        int aside = 0;
        for (qsizetype k = 0; k < names.size(); ++k) {
            // Equal answers mean the file is in both places or in neither, a copy or a loss, and
            // either gives -1. Only a file found in exactly one place counts.
            const bool inBook = QFileInfo::exists(scratch_->Book() + names[k]);
            const bool inAside = QFileInfo::exists(Aside() + names[k]);
            if (inBook == inAside)
                return -1;
            aside += inAside ? 1 : 0;
            if (ReadBytes((inBook ? scratch_->Book() : Aside()) + names[k]) !=
                Pattern(int(k), 100 + int(k)))
                return -1;
        }
        return aside;
    }

    // Counts the renames; the nth fails with EIO (0: none fails).
    void CountRenames(int failing = 0)
    {
        // The hook keeps a pointer to this object, so it has to be taken out again; cleanup does
        // that even when a test stops early.
        posix::SetFaultHook([this, failing](posix::Call call) {
            if (call != posix::Call::Renameat2)
                return 0;
            // Counting starts at 1, so a failing value of 0 never matches. A failed rename is
            // counted too, and later ones go through.
            return ++renames_ == failing ? EIO : 0;
        });
    }

private slots:
    void init()
    {
        scratch_ = std::make_unique<RunScratch>();
        state_ = AppState();
        renames_ = 0;
    }

    // Runs after each row, also after a failed check. A hook left in place could reach into locals
    // of a test that has returned.
    void cleanup() { posix::SetFaultHook({}); }

    void theVolumeSaysWhatIsDone_data()
    {
        QTest::addColumn<EntryOrder>("order");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("renames");
        QTest::addColumn<int>("listings");
        // A volume that keeps no order is neither listed nor touched.
        QTest::newRow("ext4: no order kept")
            << EntryOrder::None << kScrambled << kBook << int(LaidOut::NotNeeded) << 0 << 0;
        // One listing shows the files already in order, so no rename follows.
        QTest::newRow("FAT, numbered already")
            << EntryOrder::Listed << kBook << kBook << int(LaidOut::NotNeeded) << 0 << 1;
        // Four files out and four back make eight renames, and a second listing confirms the
        // result.
        QTest::newRow("FAT, scrambled, numbered after")
            << EntryOrder::Listed << kScrambled << kBook << int(LaidOut::Repaired) << 8 << 2;
        // The renames all succeed, yet the second listing still shows the old order, so the layout
        // must report a failure.
        QTest::newRow("FAT, scrambled, still so after")
            << EntryOrder::Listed << kScrambled << kScrambled << int(LaidOut::Failed) << 8 << 2;
        // Entries that are not the book's do not count: only the order of its own files among
        // themselves matters, and the renames stay at eight.
        QTest::newRow("FAT among other entries")
            << EntryOrder::Listed << QStringList{u"cover.jpg"_s} + kScrambled
            << QStringList{u"0001.gkf"_s, u"cover.jpg"_s} + kBook.mid(1) << int(LaidOut::Repaired)
            << 8 << 2;
        // The order cannot be read here, so the layout is done without a look before or after. The
        // scrambled lists in this row are never asked for.
        QTest::newRow("exfat-fuse: laid out unread")
            << EntryOrder::Unlisted << kScrambled << kScrambled << int(LaidOut::Repaired) << 8 << 0;
    }

    void theVolumeSaysWhatIsDone()
    {
        QFETCH(EntryOrder, order);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, outcome);
        QFETCH(int, renames);
        QFETCH(int, listings);
        const RunFolders folders = BookOnCard(kBook);
        int listed = 0;
        // The first listing gets the row's "before" and later ones its "after". The lambdas refer
        // to this slot's locals, so the probe must not outlive it.
        const OrderProbe probe{
            [&](const QString&) { return order; },
            [&](const QString&) { return Result<QStringList>(++listed == 1 ? before : after); }};
        CountRenames();
        const LaidOut laid = LayOutBook(folders, scratch_->Book(), u"Book7"_s, kBook, probe);
        QCOMPARE(int(laid.outcome), outcome);
        QCOMPARE(laid.stranded, false);
        QCOMPARE(renames_, renames);
        QCOMPARE(listed, listings);
        QCOMPARE(Placed(kBook), 0);
        QVERIFY(!QFileInfo::exists(Aside()));
        if (outcome == LaidOut::Failed) {
            // No system call failed, so the error is 0 and the path names the book folder as a
            // whole.
            QCOMPARE(laid.failed.path, scratch_->Book());
            QCOMPARE(laid.failed.error, 0);
        }
    }

    // Cut short at any rename, the layout leaves each file with its name and
    // bytes, and what it left aside comes back.
    void aLayoutCutShortLosesNothing_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("aside");
        QTest::addColumn<bool>("stranded");
        // A failure on the way out is undone at once: if rename 3 fails, the two files already
        // moved go back, so nothing is aside and the folder is gone.
        for (int n = 1; n <= 4; ++n)
            QTest::addRow("out, rename %d", n) << n << 0 << false;
        // On the way back the layout stops at the failed rename: at the fifth all four files are
        // still aside (9 - 5), at the eighth only one.
        for (int n = 5; n <= 8; ++n)
            QTest::addRow("back, rename %d", n) << n << 9 - n << true;
    }

    void aLayoutCutShortLosesNothing()
    {
        QFETCH(int, failing);
        QFETCH(int, aside);
        QFETCH(bool, stranded);
        const RunFolders folders = BookOnCard(kBook);
        // The listing function can stay empty because a volume of this kind is never listed.
        const OrderProbe unread{[](const QString&) { return EntryOrder::Unlisted; }, {}};
        CountRenames(failing);
        const LaidOut laid = LayOutBook(folders, scratch_->Book(), u"Book7"_s, kBook, unread);
        // Taken out first so that the recovery below works with no hook in its way.
        posix::SetFaultHook({});
        QCOMPARE(laid.outcome, LaidOut::Failed);
        QCOMPARE(laid.failed.error, EIO);
        QCOMPARE(laid.stranded, stranded);
        QCOMPARE(Placed(kBook), aside);
        QCOMPARE(QFileInfo::exists(Aside()), stranded);

        texts::FailedPath refused;
        // For the rows that left nothing aside this also checks that recovery without a layout
        // folder succeeds and changes nothing.
        QVERIFY(RestoreLaidOut(folders, state_.ResultDir, u"Book7"_s, refused).ok());
        QCOMPARE(Placed(kBook), 0);
        QVERIFY(!QFileInfo::exists(Aside()));
    }

    // What stands beside the book under its layout folder's name is taken
    // only when it holds nothing but this book's plain files the book lacks.
    void onlyTheBooksFilesComeBack_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("kind");
        QTest::newRow("a foreign name") << u"notes.txt"_s << u"file"_s;
        QTest::newRow("another book's playlist") << u"BOOK_008.m3u"_s << u"file"_s;
        // The call is given neither a digit count nor an extension; this name and the next are out
        // of line with 0001.gkf beside them.
        QTest::newRow("another digit count") << u"04.gkf"_s << u"file"_s;
        QTest::newRow("another extension") << u"0004.mp3"_s << u"file"_s;
        QTest::newRow("a folder of a numbered name") << u"0004.gkf"_s << u"folder"_s;
        QTest::newRow("a link of a numbered name") << u"0004.gkf"_s << u"link"_s;
        QTest::newRow("a name the book has") << u"0003.gkf"_s << u"in book"_s;
        // A check that follows links would take the name as free, since the target is missing. The
        // entry itself has to be looked at.
        QTest::newRow("a name the book has as a dangling link")
            << u"0003.gkf"_s << u"dangling in book"_s;
        QTest::newRow("a FIFO of a numbered name") << u"0004.gkf"_s << u"fifo"_s;
        QTest::newRow("a name of another shape") << u"0004.gkf.part"_s << u"file"_s;
        QTest::newRow("a file of a numbered name that is no one's")
            << u"0004.gkf"_s << u"foreign owner"_s;
    }

    void onlyTheBooksFilesComeBack()
    {
        QFETCH(QString, extra);
        QFETCH(QString, kind);
        // For this kind the same name stands in the book and, written further down, aside as well,
        // so bringing it back would have to overwrite one.
        const RunFolders folders =
            BookOnCard(kind == u"in book"_s ? QStringList{extra} : QStringList{});
        QDir().mkpath(Aside());
        // These two are the book's own by name. They must stay where they are as well: one wrong
        // entry stops the whole recovery, not only itself.
        WriteBytes(Aside() + u"0001.gkf"_s, "one");
        WriteBytes(Aside() + u"BOOK_007.m3u"_s, "#EXTM3U\r\n");
        if (kind == u"folder"_s) {
            QDir().mkpath(Aside() + extra);
        } else if (kind == u"link"_s) {
            QVERIFY(QFile::link(scratch_->Source(), Aside() + extra));
        } else if (kind == u"fifo"_s) {
            // Opening a FIFO for reading waits for a writer, so a check that opened the entry to
            // learn its kind would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(Aside() + extra).constData(), 0600), 0);
        } else {
            WriteBytes(Aside() + extra, "x");
            if (kind == u"dangling in book"_s)
                QVERIFY(
                    QFile::link(scratch_->Folder(u"gone"_s).chopped(1), scratch_->Book() + extra));
            // The file is given to the next user id after it was written. Without root rights this
            // fails, and only this row is skipped.
            if (kind == u"foreign owner"_s &&
                ::chown(QFile::encodeName(Aside() + extra).constData(), ::geteuid() + 1, 0) != 0)
                QSKIP("only root gives a file away");
        }
        // Both folders are listed before the call, so the comparisons at the end show that a
        // refusal moved nothing in either direction.
        const QStringList aside = Entries(Aside());
        const QStringList book = Entries(scratch_->Book());

        texts::FailedPath refused;
        const OpResult restored = RestoreLaidOut(folders, state_.ResultDir, u"Book7"_s, refused);
        QCOMPARE(restored.error, kForeignEntry);
        // The path named is the layout folder, without a slash at its end, and not the entry that
        // caused the refusal.
        QCOMPARE(refused.path, state_.ResultDir + OrderFolderName(u"Book7"_s));
        QCOMPARE(Entries(Aside()), aside);
        QCOMPARE(Entries(scratch_->Book()), book);
    }

    // The folder swapped for a link once made: the files go where it was
    // made, never where the link leads.
    void aLinkSwappedInMidLayoutIsNotFollowed()
    {
        const RunFolders folders = BookOnCard(kBook);
        const QString elsewhere = scratch_->Folder(u"elsewhere"_s);
        QDir().mkpath(elsewhere);
        bool swapped = false;
        qsizetype reached = 0; // the most files seen where the link leads
        posix::SetFaultHook([&](posix::Call call) {
            if (call != posix::Call::Renameat2)
                return 0;
            // Looked at before each rename, because files that went through the link and came back
            // would leave no trace in the final state.
            reached = std::max(reached, Entries(elsewhere).size());
            // The swap happens at the first rename, when the folder has been made but nothing has
            // been moved into it. The flag stays false if either step fails, which the check after
            // the layout would show.
            if (!swapped)
                swapped = QDir().rename(Aside(), scratch_->Folder(u"made"_s)) &&
                          QFile::link(elsewhere.chopped(1), Aside().chopped(1));
            return 0;
        });
        const OrderProbe unread{[](const QString&) { return EntryOrder::Unlisted; }, {}};
        const LaidOut laid = LayOutBook(folders, scratch_->Book(), u"Book7"_s, kBook, unread);
        posix::SetFaultHook({});
        QVERIFY(swapped);
        QCOMPARE(int(laid.outcome), int(LaidOut::Repaired));
        QCOMPARE(reached, 0);
        QCOMPARE(Entries(elsewhere), QStringList());
        // Aside() now leads through the link to the empty folder, so 0 means that all four files
        // are back in the book.
        QCOMPARE(Placed(kBook), 0);
    }

    // A link planted at the folder's name is not followed into another folder.
    void aLinkAtTheLayoutFolderIsRefused()
    {
        // The book lacks 0001.gkf, so the file behind the link would fit by its name; the link is
        // what has to be refused.
        const RunFolders folders = BookOnCard({u"0002.gkf"_s});
        const QString elsewhere = scratch_->Folder(u"elsewhere"_s);
        QDir().mkpath(elsewhere);
        WriteBytes(elsewhere + u"0001.gkf"_s, "one");
        QVERIFY(QFile::link(elsewhere, Aside().chopped(1)));
        texts::FailedPath refused;
        const OpResult restored = RestoreLaidOut(folders, state_.ResultDir, u"Book7"_s, refused);
        QVERIFY(!restored.ok());
        QCOMPARE(refused.path, state_.ResultDir + OrderFolderName(u"Book7"_s));
        QCOMPARE(Entries(elsewhere), QStringList{u"0001.gkf"_s});
        QCOMPARE(Entries(scratch_->Book()), QStringList{u"0002.gkf"_s});
    }

    // Missing files are fitted in around 0002.gkf, which stayed in the book, and the emptied
    // folder is removed afterwards.
    void aLeftoverOfTheBookComesBackWhole()
    {
        const RunFolders folders = BookOnCard({u"0002.gkf"_s});
        QDir().mkpath(Aside());
        WriteBytes(Aside() + u"0001.gkf"_s, "one");
        WriteBytes(Aside() + u"0003.gkf"_s, "three");
        WriteBytes(Aside() + u"BOOK_007.m3u"_s, "#EXTM3U\r\n");
        texts::FailedPath refused;
        QVERIFY(RestoreLaidOut(folders, state_.ResultDir, u"Book7"_s, refused).ok());
        QCOMPARE(Entries(scratch_->Book()),
                 (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s, u"BOOK_007.m3u"_s}));
        QCOMPARE(ReadBytes(scratch_->Book() + u"0003.gkf"_s), QByteArray("three"));
        QVERIFY(!QFileInfo::exists(Aside()));
    }

    // Two spellings of one book on a letter-case-blind card pass through one folder.
    void theLayoutFolderIsTheBooksWhateverItsSpelling()
    {
        // The folder's name must not depend on letter case; otherwise a layout begun under one
        // spelling would not be found under the other.
        QCOMPARE(OrderFolderName(u"Сказки"_s), OrderFolderName(u"СКАЗКИ"_s));
        // Different books need different folders, or one book's leftovers would stand in the way
        // of the other.
        QVERIFY(OrderFolderName(u"Book7"_s) != OrderFolderName(u"Book8"_s));
        QVERIFY(OrderFolderName(u"Book7"_s).startsWith(u'.'));
    }
};

TALLYFOLD_TEST(CardOrderTest)
#include "tst_CardOrder.moc"
