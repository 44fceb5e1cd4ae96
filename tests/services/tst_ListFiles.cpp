// SPDX-License-Identifier: GPL-3.0-or-later
// ListFiles: which files, in which order, in which list shape.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/listing/SubScanDir.h"
#include "services/names/FileNames.h"
#include "services/paths/PathForm.h"
#include "services/platform/PosixCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Creates path as an empty file; WriteOnly without Append also empties a file that is already
// there. The parent folder must exist. A failed QVERIFY returns from Touch alone, so the caller
// runs on with the test already marked as failed.
void Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// ListBookFiles of a folder in dir that holds the files of layout (paths
// relative to it, empty files).
Result<BookListing> ListedLayout(const QTemporaryDir& dir, const QStringList& layout,
                                 QStringList& files)
{
    // File names are appended to root as plain text here, so it has to end in a separator.
    const QString root = WithTrailingSeparator(dir.path());
    for (const QString& file : layout) {
        // A layout may name a folder several times; mkpath also succeeds when the path already
        // exists.
        QDir().mkpath(QFileInfo(root + file).absolutePath());
        Touch(root + file);
    }
    return ListBookFiles(root, files, u"*.mp3"_s);
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot it is
// named after. Tests that need files build them in a temporary folder of their own, so they share
// nothing on disk. The fault hook is the exception: it outlives a test unless that test clears it.
class ListFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void naturalOrderAndFilter()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        for (const QString& name : {u"10.mp3"_s, u"2.mp3"_s, u"B.MP3"_s, u"a.mp3"_s, u"1.mp3"_s,
                                    u".hidden.mp3"_s, u"cover.jpg"_s, u"track.mp3.txt"_s})
            Touch(root + name);
        // A folder can match the filter by name, so this one proves that the entry's kind is
        // checked as well.
        QVERIFY(QDir(root).mkdir(u"folder.mp3"_s));
        QVERIFY(QFile::link(root + u"a.mp3"_s, root + u"link.mp3"_s));
        // The target does not exist, so this link can only be reported if the listing looks at the
        // link itself.
        QVERIFY(QFile::link(root + u"gone"_s, root + u"dangling.mp3"_s));

        // A successful listing replaces what the caller had in the list, so this entry must be
        // gone afterwards.
        QStringList files{u"old entry"_s};
        QStringList links;
        QVERIFY(ListFiles(root, files, u"*.mp3"_s, &links).ok());
        // Digits compare as numbers, which puts 2 before 10, and letters compare without case,
        // which puts a before B. The list closes with one empty entry.
        QCOMPARE(files, (QStringList{u"1.mp3"_s, u"2.mp3"_s, u"10.mp3"_s, u"a.mp3"_s, u"B.MP3"_s,
                                     QString()}));
        // A link is named, never followed.
        QCOMPARE(links, (QStringList{u"dangling.mp3"_s, u"link.mp3"_s}));
    }

    void tiesAreBrokenByTheRawName_data()
    {
        // Both orders: a listing may hand the names either way round.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("upper case first") << QStringList{u"Track.mp3"_s, u"track.mp3"_s};
        QTest::newRow("lower case first") << QStringList{u"track.mp3"_s, u"Track.mp3"_s};
    }

    void tiesAreBrokenByTheRawName()
    {
        QFETCH(QStringList, names);
        // Without case the two names are equal, so the raw name decides: 'T' (0x54) comes before
        // 't' (0x74), whichever was given first.
        SortNaturally(names);
        QCOMPARE(names, (QStringList{u"Track.mp3"_s, u"track.mp3"_s}));
    }

    // Checks the same tie through a real folder. This needs a file system that tells case apart;
    // elsewhere both Touch calls would reach one file.
    void aListingBreaksTiesByTheRawName()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        Touch(root + u"Track.mp3"_s);
        Touch(root + u"track.mp3"_s);
        QStringList files;
        QVERIFY(ListFiles(root, files, u"*.mp3"_s).ok());
        QCOMPARE(files, (QStringList{u"Track.mp3"_s, u"track.mp3"_s, QString()}));
    }

    void discFoldersMakeOneBook_data()
    {
        QTest::addColumn<QStringList>("layout"); // the files to make, relative
        QTest::addColumn<QStringList>("book");   // what ListBookFiles lists
        QTest::addColumn<int>("discs");
        QStringList twelve;
        QStringList twelveInOrder;
        // The files are made in shuffled disc order, so neither creation order nor plain text
        // order, where CD10 precedes CD2, yields the expected list.
        for (int disc : {12, 1, 10, 2, 11, 3, 4, 5, 6, 7, 8, 9})
            twelve << u"CD%1/01.mp3"_s.arg(disc) << u"CD%1/02.mp3"_s.arg(disc);
        for (int disc = 1; disc <= 12; ++disc)
            twelveInOrder << u"CD%1/01.mp3"_s.arg(disc) << u"CD%1/02.mp3"_s.arg(disc);
        QTest::newRow("CD1 … CD12, each from 01 again") << twelve << twelveInOrder << 12;
        // Numbers count at both levels: Disc 2 precedes Disc 10, and within Disc 1 the file 2.mp3
        // precedes 10.mp3.
        QTest::newRow("Disc 1, Disc 2, Disc 10")
            << QStringList{u"Disc 10/1.mp3"_s, u"Disc 2/1.mp3"_s, u"Disc 1/2.mp3"_s,
                           u"Disc 1/10.mp3"_s}
            << QStringList{u"Disc 1/2.mp3"_s, u"Disc 1/10.mp3"_s, u"Disc 2/1.mp3"_s,
                           u"Disc 10/1.mp3"_s}
            << 3;
        QTest::newRow("Cyrillic discs")
            << QStringList{u"Диск 2/Глава.mp3"_s, u"Диск 1/Глава.mp3"_s}
            << QStringList{u"Диск 1/Глава.mp3"_s, u"Диск 2/Глава.mp3"_s} << 2;
        // One matching file directly in the folder is enough to make it the book, so CD1 is not
        // looked into and the disc count stays 0.
        QTest::newRow("own files: the subfolders are ignored")
            << QStringList{u"01.mp3"_s, u"CD1/01.mp3"_s} << QStringList{u"01.mp3"_s} << 0;
        QTest::newRow("a folder without MP3 files among the discs")
            << QStringList{u"CD1/01.mp3"_s, u"Scans/cover.jpg"_s, u"CD2/01.mp3"_s}
            << QStringList{u"CD1/01.mp3"_s, u"CD2/01.mp3"_s} << 2;
        QTest::newRow("a cover image beside the discs")
            << QStringList{u"cover.jpg"_s, u"CD1/01.mp3"_s} << QStringList{u"CD1/01.mp3"_s} << 1;
        QTest::newRow("a hidden folder is no disc")
            << QStringList{u".trash/01.mp3"_s, u"CD1/01.mp3"_s} << QStringList{u"CD1/01.mp3"_s}
            << 1;
        // Box itself holds only a folder, so it is no disc. The row's one empty entry and the
        // closing one added by the test make the two that stand for no match.
        QTest::newRow("only one level down")
            << QStringList{u"Box/CD1/01.mp3"_s} << QStringList{QString()} << 0;
    }

    void discFoldersMakeOneBook()
    {
        QFETCH(QStringList, layout);
        QFETCH(QStringList, book);
        QFETCH(int, discs);
        QTemporaryDir dir;
        QStringList files;
        const Result<BookListing> listed = ListedLayout(dir, layout, files);
        QVERIFY(listed.ok());
        QCOMPARE(listed.value.discs, discs);
        // The closing empty entry is added here, so the rows list only the book's own entries.
        QCOMPARE(files, book + QStringList{QString()});
    }

    // Audio of other formats is counted where the book's files are looked
    // for, by extension in any letter case; everything else is no audio.
    void otherAudioIsCountedByFormat_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("counted"); // otherAudio as "ext=files ..."
        QTest::addColumn<int>("tracks");
        // The folder has its own mp3 files, so Extras is not searched and its wav goes uncounted.
        // The hidden ogg, the playlist and the name ending in .txt do not count either, leaving
        // one each of flac, m4b and ogg.
        QTest::newRow("chapters beside an m4b, an ogg and a FLAC")
            << QStringList{u"01 Глава 1.mp3"_s, u"02 Глава 2.mp3"_s, u"Мастер и Маргарита.m4b"_s,
                           u"Интервью.FLAC"_s,  u"bonus.ogg"_s,      u"cover.jpg"_s,
                           u"book.m3u"_s,       u".hidden.ogg"_s,    u"notes.m4b.txt"_s,
                           u"Extras/talk.wav"_s}
            << u"flac=1 m4b=1 ogg=1"_s << 2;
        // With no mp3 directly in the folder the discs are searched, so the m4b beside them and
        // the Opus file inside CD2 both count.
        QTest::newRow("discs, and audio beside them and in them")
            << QStringList{u"CD1/01.mp3"_s, u"CD2/01.mp3"_s, u"CD2/bonus.Opus"_s,
                           u"Аудиокнига.m4b"_s, u"Scans/cover.jpg"_s}
            << u"m4b=1 opus=1"_s << 2;
        QTest::newRow("no mp3, only an m4b book")
            << QStringList{u"Часть 1.m4b"_s, u"Часть 2.m4b"_s, u"Часть 3.M4B"_s, u"Отрывок.ogg"_s}
            << u"m4b=3 ogg=1"_s << 0;
        QTest::newRow("no mp3, every format in disc folders")
            << QStringList{u"CD1/a.m4a"_s, u"CD1/b.aac"_s, u"CD2/c.wav"_s, u"CD2/d.WMA"_s,
                           u"CD2/e.flac"_s}
            << u"aac=1 flac=1 m4a=1 wav=1 wma=1"_s << 0;
        // The last extension decides: m4b.mp3 is the one track, track.flac.part ends in part, and
        // ogg has no extension at all.
        QTest::newRow("names that only look like audio")
            << QStringList{u"ogg"_s, u"m4b.mp3"_s, u"track.flac.part"_s} << QString() << 1;
    }

    void otherAudioIsCountedByFormat()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, counted);
        QFETCH(int, tracks);
        QTemporaryDir dir;
        QStringList files;
        const Result<BookListing> listed = ListedLayout(dir, layout, files);
        QVERIFY(listed.ok());
        QStringList seen;
        // The rows spell the formats alphabetically, so the comparison also relies on the keys
        // coming out in that order.
        for (auto it = listed.value.otherAudio.cbegin(); it != listed.value.otherAudio.cend(); ++it)
            seen << it.key() + u'=' + QString::number(it.value());
        QCOMPARE(seen.join(u' '), counted);
        // Leaving out the closing entry gives the track count, except that an empty result still
        // holds two entries: 0 tracks gives 2 - 1 = 1.
        QCOMPARE(int(files.size()) - 1, tracks == 0 ? 1 : tracks);
        // One track and none both pass the size check above; an empty first entry tells them
        // apart.
        QCOMPARE(files.first().isEmpty(), tracks == 0);
    }

    void aDiscFolderNameThatIsNotUtf8IsKept()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        // These bytes are not valid UTF-8: 0xC4 opens a two-byte sequence, but 0xE8 cannot
        // continue one.
        const QByteArray disc =
            QFile::encodeName(root) + "\xc4\xe8\xf1\xea 1"; // "Диск 1" in CP1251
        // The system call and the stream below take the bytes as they are, so Qt does not
        // re-encode the name on its way to the disk.
        QVERIFY(::mkdir(disc.constData(), 0755) == 0);
        std::ofstream(disc.toStdString() + "/01.mp3") << "x";
        QStringList files;
        QCOMPARE(ListBookFiles(root, files, u"*.mp3"_s).value.discs, 1);
        // The listed name must turn back into the exact bytes on disk, or the file could not be
        // opened through it. The readable form is checked separately below.
        QCOMPARE(FileNameToBytes(files.first()), QByteArray("\xc4\xe8\xf1\xea 1/01.mp3"));
        QCOMPARE(ShownFileName(files.first()), u"Диск 1/01.mp3"_s);
        RemoveTree(root);
    }

    void noMatchGivesTwoEmptyEntries()
    {
        QTemporaryDir dir;
        Touch(dir.filePath(u"readme.txt"_s));
        // Three old entries shrink to two, which shows the list is replaced and not merely
        // overwritten from the front.
        QStringList files{u"a"_s, u"b"_s, u"c"_s};
        QVERIFY(ListFiles(WithTrailingSeparator(dir.path()), files, u"*.mp3"_s).ok());
        QCOMPARE(files, (QStringList{QString(), QString()}));
        QCOMPARE(files.size() - 1, 1);
    }

    void nameThatIsNotUtf8IsListedAndSortedAsShown()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        // "Глава.mp3" as a Windows archive leaves it: CP1251 bytes.
        const QByteArray cp1251 = "\xc3\xeb\xe0\xe2\xe0.mp3";
        WriteRawNamed(root, cp1251, {});
        Touch(root + u"Вступление.mp3"_s);
        Touch(root + u"Эпилог.mp3"_s);

        QStringList files;
        QVERIFY(ListFiles(root, files, u"*.mp3"_s).ok());
        // Three files and the closing entry. The undecodable name belongs at index 1, because it
        // sorts by its shown form: В, Г, Э.
        QCOMPARE(files.size(), 4);
        QCOMPARE(ShownFileName(files.at(1)), u"Глава.mp3"_s);
        QCOMPARE(FileNameToBytes(root + files.at(1)), QFile::encodeName(root) + cp1251);
        QCOMPARE(files.at(2), u"Эпилог.mp3"_s);
        RemoveTree(root);
    }

    // A link among a book's entries would carry what it leads to (the
    // source's parent, another disc) into the book: named, never followed.
    void linksAreNamedNotFollowed_data()
    {
        QTest::addColumn<QStringList>("layout"); // files to make; "NAME -> TARGET" a link
        QTest::addColumn<QStringList>("book");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("a file that is a link")
            << QStringList{u"01.mp3"_s, u"02.mp3 -> ../outside.mp3"_s} << QStringList{u"01.mp3"_s}
            << QStringList{u"02.mp3"_s};
        // The target is relative to the folder holding the link, so it leads to the parent, where
        // outside.mp3 lies. Following it would add CD2/outside.mp3 to the book.
        QTest::newRow("a disc that leads to the source's parent")
            << QStringList{u"CD1/01.mp3"_s, u"CD2 -> .."_s} << QStringList{u"CD1/01.mp3"_s}
            << QStringList{u"CD2"_s};
        // Following this link would list the only track twice, as CD1/01.mp3 and CD3/01.mp3.
        QTest::newRow("a disc that leads to another disc")
            << QStringList{u"CD1/01.mp3"_s, u"CD3 -> CD1"_s} << QStringList{u"CD1/01.mp3"_s}
            << QStringList{u"CD3"_s};
        // A link found inside a disc is reported with the disc's folder in front, like the files.
        QTest::newRow("a file of a disc that is a link")
            << QStringList{u"CD1/01.mp3"_s, u"CD1/02.mp3 -> 01.mp3"_s}
            << QStringList{u"CD1/01.mp3"_s} << QStringList{u"CD1/02.mp3"_s};
        QTest::newRow("own files: a linked folder is ignored with the others")
            << QStringList{u"01.mp3"_s, u"CD1 -> .."_s} << QStringList{u"01.mp3"_s}
            << QStringList();
    }

    void linksAreNamedNotFollowed()
    {
        QFETCH(QStringList, layout);
        QFETCH(QStringList, book);
        QFETCH(QStringList, links);
        QTemporaryDir dir;
        // The source sits one level below the temporary folder, so links that leave it still end
        // inside the test's own files.
        const QString root = WithTrailingSeparator(dir.path()) + u"src/"_s;
        QDir().mkpath(root);
        Touch(dir.filePath(u"outside.mp3"_s));
        for (const QString& entry : layout) {
            // An entry without the arrow splits into one part and is a plain file; with it, first
            // is the link's name and last its target.
            const QStringList link = entry.split(u" -> "_s);
            QDir().mkpath(QFileInfo(root + link.first()).absolutePath());
            if (link.size() == 1)
                Touch(root + entry);
            else
                QVERIFY(::symlink(QFile::encodeName(link.last()).constData(),
                                  QFile::encodeName(root + link.first()).constData()) == 0);
        }
        QStringList files;
        const Result<BookListing> listed = ListBookFiles(root, files, u"*.mp3"_s);
        QVERIFY(listed.ok());
        QCOMPARE(files, book + QStringList{QString()});
        QCOMPARE(listed.value.links, links);
    }

    void aDiscThatCannotBeReadIsNamed()
    {
        QTemporaryDir dir;
        const QString root = WithTrailingSeparator(dir.path());
        for (const QString& file : {u"CD1/01.mp3"_s, u"CD2/01.mp3"_s, u"CD3/01.mp3"_s}) {
            QDir().mkpath(QFileInfo(root + file).absolutePath());
            Touch(root + file);
        }
        // As root no mode keeps a folder from being read: the third open
        // (the book's folder, CD1, CD2) is refused.
        int opens = 0;
        // The counter moves only on OpenDir, as && skips the increment for other calls. Returning
        // 0 lets a call proceed, so the fourth open, CD3, succeeds again.
        posix::SetFaultHook([&](posix::Call call) {
            return call == posix::Call::OpenDir && ++opens == 3 ? EACCES : 0;
        });
        QStringList files;
        const Result<BookListing> listed = ListBookFiles(root, files, u"*.mp3"_s);
        // The hook refers to the local counter, so it is cleared before the checks, which return
        // from the test when they fail.
        posix::SetFaultHook({});
        QVERIFY(listed.ok());
        QCOMPARE(listed.value.unreadable, u"CD2"_s);
        QCOMPARE(listed.value.unreadableError, EACCES);
        // One refused disc does not fail the listing: the discs after it are still read, and the
        // refused one is only named.
        QCOMPARE(files, (QStringList{u"CD1/01.mp3"_s, u"CD3/01.mp3"_s, QString()}));
    }

    // The counterpart to a successful listing: on error the caller's list stays exactly as it was.
    void unreadableFolderFailsAndKeepsTheList()
    {
        QStringList files{u"kept.mp3"_s, QString()};
        QCOMPARE(ListFiles(u"/no/such/folder/"_s, files, u"*.mp3"_s).error, ENOENT);
        QCOMPARE(files, (QStringList{u"kept.mp3"_s, QString()}));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header.
TALLYFOLD_TEST(ListFilesTest)
#include "tst_ListFiles.moc"
