// The playlist's exact bytes and place.
#include "FileFixtures.h"
#include "TestMain.h"
#include "core/BookNaming.h"
#include "core/Playlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

class PlaylistTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir_;
    AppState state_;

    void Plan(int files, const QString& book, int inside)
    {
        state_ = AppState();
        state_.ResultDir = dir_.path() + u'/';
        state_.FileCount = files;
        state_.Options.PlayInside = std::int16_t(inside);
        PlanTargets(state_, u"4"_s, u"gkf"_s);
        QDir(state_.ResultDir).mkdir(book);
    }

private slots:
    void bytes_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("inside");
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("inside") << 3 << u"Book7"_s << 1 << u"Book7/BOOK_007.m3u"_s
                                << QByteArray("#EXTM3U\r\n0001.gkf\r\n0002.gkf\r\n0003.gkf\r\n");
        QTest::newRow("beside") << 3 << u"Book7"_s << 0 << u"BOOK_007.m3u"_s
                                << QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\n"
                                              "Book7\\0003.gkf\r\n");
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
        QCOMPARE(PlaylistPath(state_, book), state_.ResultDir + relativePath);
        WritePlaylist(state_, book);
        QCOMPARE(ReadBytes(state_.ResultDir + relativePath), bytes);
    }

    void secondRunReplacesAndMissingFolderIsSilent()
    {
        Plan(3, u"Book8"_s, 0);
        WritePlaylist(state_, u"Book8"_s);
        Plan(1, u"Book8"_s, 0);
        WritePlaylist(state_, u"Book8"_s);
        QCOMPARE(ReadBytes(state_.ResultDir + u"BOOK_008.m3u"_s),
                 QByteArray("#EXTM3U\r\nBook8\\0001.gkf\r\n"));

        state_.Options.PlayInside = 1;
        WritePlaylist(state_, u"NoFolder"_s); // must not throw
        QVERIFY(!QFile::exists(state_.ResultDir + u"NoFolder"_s));
    }
};

TALLYFOLD_TEST(PlaylistTest)
#include "tst_Playlist.moc"
