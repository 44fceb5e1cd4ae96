// SPDX-License-Identifier: GPL-3.0-or-later
// ReadTrackTags: strangers' tags read from their bytes, every number checked.
#include "FileFixtures.h"
#include "TagFixtures.h"
#include "TestMain.h"
#include "services/platform/FailureReason.h"
#include "services/tags/TrackTags.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <id3v2header.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tag.h>
#include <tpropertymap.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

// Feeds hand-built tag bytes to ReadTrackTags and checks that retagging changes the tags but not
// the audio. Rows join an ID3v2 tag, MP3 frames and an ID3v1 tag, which go to a file in the shared
// folder and are read back as TrackTags. For a retagged copy, RetagEnds works out a CopyEdit,
// CopyFileReplacing applies it, and RetagInPlace then changes the copy where it stands. TagLib and
// the id3v2 program serve as outside readers. This declaration lets TrackTags be a test data
// column.
Q_DECLARE_METATYPE(TrackTags)

namespace QTest {
// Lets a failed QCOMPARE print both values. QTest frees the returned text with delete[], and the
// qPrintable buffer ends with the statement, hence the qstrdup copy.
template <> char* toString(const TrackTags& tags)
{
    return qstrdup(qPrintable(u"track %1/%2 disc %3/%4 title \"%5\" v1 %6 v2 %7"_s.arg(tags.Track)
                                  .arg(tags.TrackTotal)
                                  .arg(tags.Disc)
                                  .arg(tags.DiscTotal)
                                  .arg(tags.Title)
                                  .arg(tags.HasId3v1)
                                  .arg(tags.HasId3v2)));
}
} // namespace QTest

namespace {

// Spells out one expected result in the field order of TrackTags. A 0 stands for a number that is
// absent or was refused.
TrackTags Tags(int track, int trackTotal, int disc, int discTotal, const QString& title, bool v1,
               bool v2)
{
    return {track, trackTotal, disc, discTotal, title, v1, v2};
}

// The bytes are only labelled Latin-1, not converted, so a row can put CP1251 text under that
// label.
TextFrame Latin1(const char* id, const QByteArray& text)
{
    return {id, TextEncoding::Latin1, text};
}

} // namespace

class TrackTagsTest : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests, so files outlive the test that wrote them. No test may create
    // missing.mp3, because two of them rely on its absence.
    QTemporaryDir dir_;

private slots:
    void tagsAreReadAndChecked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TrackTags>("expected");
        const QByteArray audio = Mp3Frames();
        const QString glava = u"Глава первая"_s;
        QTest::newRow("no tags") << audio << TrackTags{};
        QTest::newRow("empty file") << QByteArray() << TrackTags{};
        QTest::newRow("ID3v2.3, UTF-16 title")
            << Id3v2Tag(3, {Latin1("TRCK", "3/12"),
                            Latin1("TPOS", "1/2"),
                            {"TIT2", TextEncoding::Utf16, Utf16Text(glava)}}) +
                   audio
            << Tags(3, 12, 1, 2, glava, false, true);
        QTest::newRow("ID3v2.4 only, UTF-8 title")
            << Id3v2Tag(4, {Latin1("TRCK", "7"), {"TIT2", TextEncoding::Utf8, glava.toUtf8()}}) +
                   audio
            << Tags(7, 0, 0, 0, glava, false, true);
        QTest::newRow("ID3v1 only, CP1251 title") << audio + Id3v1Tag(Cp1251Text(u"Глава 5"_s), 5)
                                                  << Tags(5, 0, 0, 0, u"Глава 5"_s, true, false);
        // With no audio the ID3v1 tag starts at offset 0, so the file is nothing but the tag and
        // must still be read.
        QTest::newRow("ID3v1 alone, nothing before it")
            << Id3v1Tag("Only", 2) << Tags(2, 0, 0, 0, u"Only"_s, true, false);
        QTest::newRow("ID3v1 only, ASCII title")
            << audio + Id3v1Tag("Chapter 9", 9) << Tags(9, 0, 0, 0, u"Chapter 9"_s, true, false);
        // The frame claims Latin-1, but its bytes are expected to be read as CP1251.
        QTest::newRow("ID3v2 Latin-1 frame holding CP1251")
            << Id3v2Tag(3, {Latin1("TIT2", Cp1251Text(glava))}) + audio
            << Tags(0, 0, 0, 0, glava, false, true);
        // Both tags: ID3v2 is the newer word, ID3v1 fills what it lacks.
        QTest::newRow("both, disagreeing")
            << Id3v2Tag(3, {Latin1("TRCK", "2/9")}) + audio + Id3v1Tag("Old title", 8)
            << Tags(2, 9, 0, 0, u"Old title"_s, true, true);
        // No half is a usable number: "abc" is no number, -3 and 0 are too low and 10000 is too
        // high. All become 0, yet the tag itself still counts as present.
        QTest::newRow("junk numbers")
            << Id3v2Tag(3, {Latin1("TRCK", "abc/-3"), Latin1("TPOS", "0/10000")}) + audio
            << Tags(0, 0, 0, 0, QString(), false, true);
        QTest::newRow("negative track") << Id3v2Tag(3, {Latin1("TRCK", "-3")}) + audio
                                        << Tags(0, 0, 0, 0, QString(), false, true);
        // Each half is judged alone: 123456 is dropped while its total 4 stays. Spaces around a
        // number are ignored, so " 2 / 3 " gives 2 and 3.
        QTest::newRow("absurd track, sane total")
            << Id3v2Tag(3, {Latin1("TRCK", "123456/4"), Latin1("TPOS", " 2 / 3 ")}) + audio
            << Tags(0, 4, 2, 3, QString(), false, true);
        // The whole text must be a number; the leading 4 is not salvaged.
        QTest::newRow("trailing junk") << Id3v2Tag(3, {Latin1("TRCK", "4x")}) + audio
                                       << Tags(0, 0, 0, 0, QString(), false, true);
        // The header claims far more than the file holds: read to the end, no further.
        QTest::newRow("declared larger than the file")
            << Id3v2Tag(3, {Latin1("TRCK", "6")}, 200u << 20) + audio
            << Tags(6, 0, 0, 0, QString(), false, true);
        // A download cut short inside the tag, in the second frame's header.
        const QByteArray whole = Id3v2Tag(3, {Latin1("TRCK", "6"), Latin1("TIT2", "Cut short")});
        // Keeps the 10-byte tag header, the 12 bytes of TRCK (10 of frame header, one for the
        // encoding, one for "6") and 5 of the 10 header bytes of TIT2. The track survives and the
        // title does not.
        QTest::newRow("truncated tag")
            << whole.left(10 + 12 + 5) << Tags(6, 0, 0, 0, QString(), false, true);
        // Synchsafe size bytes never have the top bit set, and 0x80 does, so this is not taken for
        // a tag and HasId3v2 stays false.
        QTest::newRow("ID3 but not synchsafe")
            << QByteArray("ID3\x03\x00\x00\x80\x80\x80\x80", 10) + audio << TrackTags{};
    }

    void tagsAreReadAndChecked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TrackTags, expected);
        const QString path = dir_.filePath(u"chapter.mp3"_s);
        WriteBytes(path, bytes);
        QCOMPARE(ReadTrackTags(path), expected);
    }

    // Six chapters of two discs, as a tagger writes them, named by title.
    void tagsWrittenByTagLibAreRead()
    {
        // The index gives three tracks per disc: i = 4 writes 05.mp3 with track 2/3 and disc 2/2.
        for (int i = 0; i < 6; ++i) {
            const QString path = dir_.filePath(u"%1.mp3"_s.arg(i + 1, 2, 10, QChar(u'0')));
            WriteBytes(path, Mp3Frames());
            TagLib::MPEG::File file(path.toUtf8().constData());
            TagLib::PropertyMap properties;
            properties[u"TRACKNUMBER"_s.toStdString()] =
                TagLib::String(u"%1/3"_s.arg(i % 3 + 1).toStdString());
            properties[u"DISCNUMBER"_s.toStdString()] =
                TagLib::String(u"%1/2"_s.arg(i / 3 + 1).toStdString());
            // TagLib takes a std::string as Latin-1 unless told otherwise, so the Cyrillic title
            // needs the UTF8 mark; the digits above do not.
            properties[u"TITLE"_s.toStdString()] =
                TagLib::String(u"Часть %1"_s.arg(i + 1).toStdString(), TagLib::String::UTF8);
            file.setProperties(properties);
            // Other tags are stripped and ID3v2 is not duplicated into ID3v1, which is why
            // HasId3v1 is expected to be false below.
            QVERIFY(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                              TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
        }
        for (int i = 0; i < 6; ++i) {
            const QString path = dir_.filePath(u"%1.mp3"_s.arg(i + 1, 2, 10, QChar(u'0')));
            QCOMPARE(ReadTrackTags(path),
                     Tags(i % 3 + 1, 3, i / 3 + 1, 2, u"Часть %1"_s.arg(i + 1), false, true));
        }
    }

    void retaggedCopiesAgreeAndKeepTheAudio_data()
    {
        // Head and tail are the bytes before and after the audio; the title is what must survive
        // the retagging.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("title");
        const QString glava = u"Глава первая"_s;
        QTest::newRow("ID3v2.4 with a disc")
            << Id3v2Tag(4, {Latin1("TRCK", "2/3"),
                            Latin1("TPOS", "2/2"),
                            {"TIT2", TextEncoding::Utf8, glava.toUtf8()}})
            << QByteArray() << glava;
        // The two tags disagree on the title, and the ID3v2 one must win in the copy.
        QTest::newRow("ID3v2.3, CP1251 in Latin-1, and ID3v1")
            << Id3v2Tag(3, {Latin1("TRCK", "9"), Latin1("TIT2", Cp1251Text(glava))})
            << Id3v1Tag(Cp1251Text(u"Старое"_s), 9) << glava;
        QTest::newRow("ID3v1 only") << QByteArray() << Id3v1Tag("Chapter", 1) << u"Chapter"_s;
        QTest::newRow("no tags") << QByteArray() << QByteArray() << QString();
    }

    // Read back by TagLib and by a second reader; the source only read.
    void retaggedCopiesAgreeAndKeepTheAudio()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(QString, title);
        const QString source = dir_.filePath(u"source.mp3"_s);
        const QByteArray audio = Mp3Frames(6);
        const QByteArray original = head + audio + tail;
        WriteBytes(source, original);
        // Asks for track 3 of 6. This only works out the edit; the copy is made by
        // CopyFileReplacing below.
        const Result<CopyEdit> ends = RetagEnds(source, 3, 6);
        QVERIFY(ends.ok());
        const CopyEdit& e = ends.value;
        const QString copy = dir_.filePath(u"0003.mp3"_s);
        QVERIFY(CopyFileReplacing(source, copy, {}, e).ok());
        QCOMPARE(ReadBytes(source), original);
        const QByteArray copied = ReadBytes(copy);
        QCOMPARE(copied.size(), qsizetype(e.CopyLength(original.size())));
        // The audio must follow the new head directly, so nothing of the source's old ID3v2 tag
        // may remain between them.
        QCOMPARE(copied.mid(e.head.size(), audio.size()), audio);
        // right() returns the whole array when it is too short, so this checks that the copy is at
        // least as long as the tail.
        QCOMPARE(copied.right(tail.size()).size(), tail.size()); // an ID3v1 stays at the end
        if (!tail.isEmpty())
            QVERIFY(copied.right(tail.size()).startsWith("TAG"));
        // The copy has an ID3v2 tag even where the source had none, but an ID3v1 only if the
        // source had one. The disc is dropped: the first row's 2/2 becomes 0/0.
        QCOMPARE(ReadTrackTags(copy), Tags(3, 6, 0, 0, title, !tail.isEmpty(), true));
        {
            // Closed again before the file is rewritten: Windows keeps an open file.
            TagLib::MPEG::File file(copy.toUtf8().constData(), false);
            QVERIFY(file.hasID3v2Tag());
            // Version 2.3 is expected whatever the source had, including the row that starts from
            // 2.4.
            QCOMPARE(int(file.ID3v2Tag()->header()->majorVersion()), 3);
        }
        // Retagged again where it stands: the audio as it was.
        QVERIFY(RetagInPlace(copy, 4, 6).ok());
        QCOMPARE(ReadTrackTags(copy), Tags(4, 6, 0, 0, title, !tail.isEmpty(), true));
        QVERIFY(ReadBytes(copy).contains(audio));
        // Back to track 3, which the listing below looks for.
        QVERIFY(RetagInPlace(copy, 3, 6).ok());
        const QString id3v2 = QStandardPaths::findExecutable(u"id3v2"_s);
        // The skip comes after the other checks, so they have already run on a machine without the
        // tool.
        if (id3v2.isEmpty())
            QSKIP("no id3v2 to read the tags back with (scripts/install-deps.sh installs it on "
                  "Linux)");
        QProcess lister;
        lister.start(id3v2, {u"-l"_s, copy});
        QVERIFY(lister.waitForFinished());
        const QString listed = QString::fromUtf8(lister.readAllStandardOutput());
        QVERIFY2(listed.contains(u"TRCK (Track number/Position in set): 3/6"_s),
                 qPrintable(listed));
        QVERIFY2(!listed.contains(u"TPOS"_s), qPrintable(listed));
    }

    void aTagRunningPastTheFileIsNotRetagged()
    {
        const QString source = dir_.filePath(u"broken.mp3"_s);
        // The tag declares 200 MiB (200 << 20). Reading such a file still yields its track, but
        // retagging must refuse it, as the declared end of the tag lies past the end of the file.
        WriteBytes(source, Id3v2Tag(3, {Latin1("TRCK", "6")}, 200u << 20) + Mp3Frames());
        QCOMPARE(RetagEnds(source, 1, 2).error, kTagDamaged);
        QCOMPARE(RetagEnds(dir_.filePath(u"missing.mp3"_s), 1, 2).error, ENOENT);
        QCOMPARE(RetagInPlace(source, 1, 2).error, kTagDamaged);
        // An edit for a longer file than the source is now: nothing is written.
        const QString shorter = dir_.filePath(u"shorter.mp3"_s);
        WriteBytes(shorter, QByteArray(100, 'x'));
        const QString target = dir_.filePath(u"target.mp3"_s);
        // The cuts of 90 and 20 bytes add up to 110, more than the 100 the file has, so the edit
        // is refused with EINVAL.
        QCOMPARE(CopyFileReplacing(shorter, target, {}, {"ID3", 90, "TAG", 20}).error, EINVAL);
        QVERIFY(!QFile::exists(target));
    }

    void whatIsNoFileGivesNothing()
    {
        // ReadTrackTags reports no error here: a missing file and a folder both look like a file
        // without tags.
        QCOMPARE(ReadTrackTags(dir_.filePath(u"missing.mp3"_s)), TrackTags{});
        QCOMPARE(ReadTrackTags(dir_.path()), TrackTags{});
    }
};

TALLYFOLD_TEST(TrackTagsTest)
#include "tst_TrackTags.moc"
