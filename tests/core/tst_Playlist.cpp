// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist's exact bytes and place, and why it could not be written.
#include "FileFixtures.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "core/BookNaming.h"
#include "core/Playlist.h"
#include "services/paths/PathForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Writes playlists into a temporary result folder and compares their exact bytes, their place and
// the error given when writing fails. Plan() sets up state_ and the book folder, and Write() then
// goes through RunFolders::Hold() to WritePlaylist(), so an error may come from either step.
// Plan() has to come first, since it resets state_ and fills the target names.
class PlaylistTest : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole class, so files of one test are still there in the next. Tests
    // that put obstacles in it take them away again.
    QTemporaryDir dir_;
    AppState state_;

    void Plan(int files, const QString& book, int inside)
    {
        state_ = AppState();
        state_.ResultDir = WithTrailingSeparator(ProgramPath(dir_.path()));
        state_.FileCount = files;
        state_.Options.PlayInside = std::int16_t(inside);
        StoreTargetTables(state_, PlanTargets(files, u"4"_s, u"gkf"_s));
        // The result is not looked at: the folder may be there from an earlier row.
        QDir(state_.ResultDir).mkdir(book);
    }

    // As a run writes it: into the folders it holds.
    OpResult Write(const QString& book, const QStringList& targets)
    {
        texts::FailedPath refused;
        const Result<RunFolders> folders =
            RunFolders::Hold(state_.ResultDir, book, state_.SourceDir, {}, refused);
        if (!folders.ok())
            return {folders.error};
        return WritePlaylist(state_, book, targets, folders.value);
    }

private slots:
    void bytes_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("inside");
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QByteArray>("bytes");
        // Inside the book folder the entries are bare names; beside it they carry the folder and a
        // backslash. Lines end in CRLF, the last one too.
        QTest::newRow("inside") << 3 << u"Book7"_s << 1 << u"Book7/BOOK_007.m3u"_s
                                << QByteArray("#EXTM3U\r\n0001.gkf\r\n0002.gkf\r\n0003.gkf\r\n");
        QTest::newRow("beside") << 3 << u"Book7"_s << 0 << u"BOOK_007.m3u"_s
                                << QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\n"
                                              "Book7\\0003.gkf\r\n");
        // The entries are CP1251, one byte a letter: Сказки is D1 EA E0 E7 EA E8. The playlist's
        // own name stays Unicode on disk.
        QTest::newRow("cyrillic beside")
            << 2 << u"Сказки"_s << 0 << u"СКАЗ_0ки.m3u"_s
            << QByteArray("#EXTM3U\r\n\xD1\xEA\xE0\xE7\xEA\xE8\\0001.gkf"
                          "\r\n\xD1\xEA\xE0\xE7\xEA\xE8\\0002.gkf\r\n");
        QTest::newRow("no targets")
            << 0 << u"Book7"_s << 0 << u"BOOK_007.m3u"_s << QByteArray("#EXTM3U\r\n");
    }

    void bytes()
    {
        QFETCH(int, files);
        QFETCH(QString, book);
        QFETCH(int, inside);
        QFETCH(QString, relativePath);
        QFETCH(QByteArray, bytes);
        Plan(files, book, inside);
        const QString path = ProgramPath(state_.ResultDir + relativePath);
        QCOMPARE(PlaylistPath(state_, book), path);
        QVERIFY(Write(book, state_.TargetNames).ok());
        QCOMPARE(ReadBytes(path), bytes);
    }

    void listsOnlyTheFilesGivenAndReplacesAnEarlierOne()
    {
        Plan(3, u"Book8"_s, 0);
        QVERIFY(Write(u"Book8"_s, state_.TargetNames).ok());
        // The second write gives a shorter list, so a leftover end of the first would show in the
        // bytes.
        QVERIFY(Write(u"Book8"_s, {u"0001.gkf"_s, u"0003.gkf"_s}).ok());
        QCOMPARE(ReadBytes(state_.ResultDir + u"BOOK_008.m3u"_s),
                 QByteArray("#EXTM3U\r\nBook8\\0001.gkf\r\nBook8\\0003.gkf\r\n"));
    }

    void linkAtItsNameIsReplacedNotFollowed()
    {
        Plan(1, u"Book7"_s, 0);
        WriteBytes(state_.ResultDir + u"victim.txt"_s, "precious");
        // An earlier row may have left a playlist here, and a link cannot be made at a name that
        // is taken.
        QFile::remove(state_.ResultDir + u"BOOK_007.m3u"_s);
        QVERIFY(
            QFile::link(state_.ResultDir + u"victim.txt"_s, state_.ResultDir + u"BOOK_007.m3u"_s));
        // Writing through the link would replace the victim's text; the new playlist must take the
        // link's place instead.
        QVERIFY(Write(u"Book7"_s, state_.TargetNames).ok());
        QCOMPARE(ReadBytes(state_.ResultDir + u"victim.txt"_s), QByteArray("precious"));
        QVERIFY(!QFileInfo(state_.ResultDir + u"BOOK_007.m3u"_s).isSymLink());
        QCOMPARE(ReadBytes(state_.ResultDir + u"BOOK_007.m3u"_s),
                 QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\n"));
        QFile::remove(state_.ResultDir + u"victim.txt"_s);
    }

    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("inside");
        QTest::addColumn<int>("error");
        QTest::newRow("folder in the way") << u"Book9"_s << 0 << EISDIR;
        QTest::newRow("no book folder") << u"NoFolder"_s << 1 << ENOENT;
        // Past 255 bytes (Linux) and 255 characters (Windows) alike.
        QTest::newRow("name too long") << QString(260, u'Ж') << 0 << ENAMETOOLONG;
    }

    void failuresSayWhy()
    {
        QFETCH(QString, book);
        QFETCH(int, inside);
        QFETCH(int, error);
        Plan(2, u"Book9"_s, inside);
        // A folder at the playlist's name gives EISDIR for Book9. It does not disturb the other
        // rows, whose books have other playlist names.
        QDir(state_.ResultDir).mkdir(u"BOOK_009.m3u"_s);
        // Plan() makes only Book9, and this makes sure that NoFolder is absent as its row needs.
        QDir(state_.ResultDir).rmdir(u"NoFolder"_s);
        QCOMPARE(Write(book, state_.TargetNames).error, error);
        QDir(state_.ResultDir).rmdir(u"BOOK_009.m3u"_s);
    }

    void fullDiskLeavesNoPartialPlaylist()
    {
        ScratchMount full("4k");
        TALLYFOLD_REQUIRE_MOUNT(full);
        Plan(2000, u"Book7"_s, 0); // 30 KB of entries
        // Set after Plan(), which points it at the usual folder. An entry takes 16 bytes, so 2000
        // of them need eight pages where the mount has one.
        state_.ResultDir = full.path();
        QCOMPARE(Write(u"Book7"_s, state_.TargetNames).error, ENOSPC);
        QCOMPARE(Entries(full.path()), QStringList());
    }
};

TALLYFOLD_TEST(PlaylistTest)
#include "tst_Playlist.moc"
