// SPDX-License-Identifier: GPL-3.0-or-later
// tallyfold-cli as a user runs it: files, playlist, exit codes, and a run
// killed in the middle of a copy.
#include "FileFixtures.h"
#include "ReportBook.h"
#include "TagFixtures.h"
#include "TestMain.h"
#include "core/PlanFile.h"
#include "services/platform/FileIdentity.h"
#include "services/tags/TrackTags.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <id3v2header.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <sys/stat.h>
#include <tpropertymap.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tallyfold::test;

namespace {

// Starts the built tallyfold-cli as a child process and checks its exit code, its output and the
// files it leaves. Fresh source and result folders are made before a test or table row; the test
// fills the source with known bytes, runs the program through RunCli or a QProcess of its own, and
// compares both folders. The codes met are 0 for done, 1 for a partial or unwritable result, 2 for
// refused input, 3 for a book folder that cannot take the files, and 128 plus the number for a
// signal. Tests that need strace, script or setpriv skip themselves where it is missing.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// With a prefix, its first word becomes the process started, and the program and its arguments
// follow the prefix's own: {setpriv, --reuid=65534} gives "setpriv --reuid=65534 tallyfold-cli …".
// This is how the program runs as another user or under strace.
Outcome RunCli(const QStringList& args, const QString& program = QStringLiteral(TALLYFOLD_CLI_PATH),
               const QStringList& prefix = {})
{
    QProcess process;
    process.setProgram(prefix.isEmpty() ? program : prefix.first());
    process.setArguments(prefix.isEmpty() ? args : prefix.mid(1) + QStringList{program} + args);
    process.start();
    // Up to two minutes, as one test copies 200 MiB. The exit code and both streams are read after
    // this, once the process has ended.
    process.waitForFinished(120000);
    // A process ended by a signal has no exit code of its own, so -1 stands for it. Both streams
    // are decoded in the test's own locale, which is why the charset test reads raw bytes instead.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// A chapter as a tagger leaves it: ID3v2.4 and ID3v1, track, disc and title.
void WriteTaggedChapter(const QString& path, const QString& track, const QString& disc,
                        const QString& title)
{
    // The audio is written first: TagLib opens an existing file and puts the tags around it, so
    // the frames can later be looked for unchanged inside the result.
    WriteBytes(path, Mp3Frames());
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::PropertyMap properties;
    properties["TRACKNUMBER"] = TagLib::String(track.toStdString());
    properties["DISCNUMBER"] = TagLib::String(disc.toStdString());
    // The encoding is named because TagLib reads a std::string as Latin-1 by default, which would
    // garble Russian titles. Track and disc are plain digits and slashes, so the default does for
    // them.
    properties["TITLE"] = TagLib::String(title.toStdString(), TagLib::String::UTF8);
    file.setProperties(properties);
    // A failure here marks the test as failed but returns from this helper alone; the calling test
    // goes on to its own checks.
    QVERIFY(file.save());
}

// What Debian's id3v2 lists of a file: the second reader of a retagged book.
QString ListedById3v2(const QString& path)
{
    const QString id3v2 = QStandardPaths::findExecutable(u"id3v2"_s);
    if (id3v2.isEmpty())
        return {};
    QProcess lister;
    lister.start(id3v2, {u"-l"_s, path});
    lister.waitForFinished();
    return QString::fromUtf8(lister.readAllStandardOutput());
}

} // namespace

class CliRunTest : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so that init() can replace it: assigning a new folder destroys the old
    // object, which removes the old folder with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
    QString source_;
    QString result_;

    // Writes "Глава 1.mp3" onwards. Both Pattern arguments change with k, so a chapter that landed
    // under the wrong number shows up when the bytes are compared. Zero files is allowed and
    // leaves the source folder empty.
    void MakeSources(int files)
    {
        for (int k = 1; k <= files; ++k)
            WriteBytes(source_ + u"Глава %1.mp3"_s.arg(k), Pattern(k, 2000 + k));
    }

    // Starts a run of 40 files, each publish held up a little under strace,
    // and sends signal to the program (not to strace) once 0003 is there.
    void SignalMidRun(QProcess& process, const QString& strace, const QStringList& args,
                      const QStringList& wrapper, int signal)
    {
        MakeSources(40);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s); // no leak check under ptrace
        process.setProcessEnvironment(environment);
        // The delay is in microseconds and falls on the calls that give a finished file its name.
        // At 30 ms for one such call a file, 40 files take at least 1.2 s, which leaves time for
        // the signal to arrive before the run is over. The trace itself is thrown away.
        process.start(strace, QStringList{u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s,
                                          u"trace=rename,renameat2,linkat"_s, u"-e"_s,
                                          u"inject=rename,renameat2,linkat:delay_exit=30000"_s} +
                                  wrapper + QStringList{QStringLiteral(TALLYFOLD_CLI_PATH)} + args);
        // The third chapter proves the run is past its start and has files behind it, while 37 are
        // still to come.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(result_ + u"Book7/0003.gkf"_s); },
                                20000));
        // process is strace, so its own number would be the wrong one; the kernel lists its
        // children under /proc. A wrapper such as nohup replaces itself with the program, so the
        // number found is still the program's.
        const QString pid =
            QString::fromUtf8(ReadBytes(u"/proc/%1/task/%1/children"_s.arg(process.processId())))
                .trimmed();
        // An empty text would turn into 0 below, and kill(0, …) signals the whole process group,
        // the test itself included.
        QVERIFY(!pid.isEmpty());
        QVERIFY(::kill(pid.split(u' ').first().toInt(), signal) == 0);
    }

private slots:
    // Qt Test calls this before a test function and again before each row of its table, so no row
    // sees the files of another.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        // Both paths end in a slash, so the tests append file names directly.
        source_ = dir_->path() + u"/src/"_s;
        result_ = dir_->path() + u"/res/"_s;
        QDir().mkpath(source_);
        QDir().mkpath(result_);
    }

    void copiesAndWritesThePlaylist()
    {
        MakeSources(3);
        // The result folder is named on the command line, so a settings file cannot decide where
        // the book goes.
        const Outcome run = RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Сохранено успешно 3gkf-файлов!\n"_s);
        QCOMPARE(run.err, QString()); // no progress lines when stderr is no terminal
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(ReadBytes(result_ + u"Book7/000%1.gkf"_s.arg(k)), Pattern(k, 2000 + k));
        // The playlist stands beside the book folder, so its entries carry the folder name, with
        // backslashes and CRLF line ends. Its own name is built from the book's: the first four
        // letters in capitals, an underscore, and the rest filled with zeros to three, so "Book7"
        // gives BOOK_007.
        QCOMPARE(
            ReadBytes(result_ + u"BOOK_007.m3u"_s),
            QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\nBook7\\0003.gkf\r\n"));
    }

    void moveLeavesNoSourceFolder()
    {
        MakeSources(3);
        const Outcome run =
            RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--move"_s, source_});
        QCOMPARE(run.exitCode, 0);
        // The folder itself has to go, not just the files in it.
        QVERIFY(!QFileInfo::exists(source_));
        // Exactly three entries: the chapters, with neither the run's plan nor a temporary file
        // left among them.
        QCOMPARE(Entries(result_ + u"Book7"_s).size(), 3);
    }

    // On a terminal the progress line is redrawn in place; one that takes no
    // escape sequences (TERM=dumb) gets none, only carriage returns and spaces.
    void theProgressLineOnATerminal_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("escapes");
        QTest::newRow("xterm") << u"xterm"_s << true;
        QTest::newRow("dumb") << u"dumb"_s << false;
    }

    void theProgressLineOnATerminal()
    {
        QFETCH(QString, term);
        QFETCH(bool, escapes);
        if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
            QSKIP("no script(1) to give the program a terminal");
        MakeSources(3);
        // script takes the command as one string for a shell, so the paths are put in single
        // quotes. TERM is set inside that string and so holds for the program alone.
        const QString command = u"TERM="_s + term + u" '"_s + QStringLiteral(TALLYFOLD_CLI_PATH) +
                                u"' --result '"_s + result_ + u"' --name Book7 '"_s + source_ +
                                u"'"_s;
        // -e makes script hand on the program's exit code, without which the check below would say
        // nothing of the run; -q drops script's own messages, and the recording goes to /dev/null.
        const Outcome run = RunCli({u"-qec"_s, command, u"/dev/null"_s}, u"script"_s);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(u"\r["_s), qPrintable(run.out)); // the line was drawn
        // One comparison serves both rows: an escape must be there under xterm and must not be
        // under dumb.
        QCOMPARE(run.out.contains(u"\x1b"_s), escapes);
        QCOMPARE(Entries(result_ + u"Book7"_s).size(), 3);
    }

    // Without a locale (cron, a container, env -i), under C or POSIX or one
    // that is not installed, the text is UTF-8, not question marks; under a
    // real 8-bit locale it is in that charset, a character it lacks as '?'.
    void theTextIsInTheLocalesCharset_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("env -i") << QStringList{} << QByteArray("UTF-8");
        QTest::newRow("LANG=C") << QStringList{u"LANG=C"_s} << QByteArray("UTF-8");
        // LC_ALL outranks LANG, so the Russian UTF-8 locale named first has no effect and the row
        // tests POSIX.
        QTest::newRow("LC_ALL=POSIX")
            << QStringList{u"LANG=ru_RU.UTF-8"_s, u"LC_ALL=POSIX"_s} << QByteArray("UTF-8");
        QTest::newRow("not installed") << QStringList{u"LANG=xx_YY.UTF-8"_s} << QByteArray("UTF-8");
        QTest::newRow("KOI8-R") << QStringList{u"LANG=ru_RU.KOI8-R"_s} << QByteArray("KOI8-R");
    }

    void theTextIsInTheLocalesCharset()
    {
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, charset);
        // The locale is made here: glibc finds it through LOCPATH.
        const QString locales = dir_->path() + u"/locales"_s;
        // The UTF-8 rows need nothing made. The KOI8-R locale is built inside the temporary
        // folder, so the test neither depends on the system's locales nor changes them.
        if (charset != "UTF-8") {
            if (QStandardPaths::findExecutable(u"localedef"_s).isEmpty())
                QSKIP("no localedef to make a KOI8-R locale");
            QVERIFY(QDir().mkpath(locales));
            const QString name = QString::fromLatin1(charset);
            QCOMPARE(QProcess::execute(u"localedef"_s, {u"-i"_s, u"ru_RU"_s, u"-f"_s, name,
                                                        locales + u"/ru_RU."_s + name}),
                     0);
        }
        MakeSources(1);
        // RunCli is no use here: it passes on the test's environment and decodes the output. This
        // lambda starts the program with just the variables of the row and returns the bytes as
        // written.
        const auto run = [&](const QStringList& args) {
            QProcess process;
            QProcessEnvironment empty;
            // Cut at the first equals sign: "LANG=C" becomes the name LANG and the value C.
            for (const QString& pair : environment)
                empty.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
            // Without it the C library would look in the system's folders, not find the locale
            // made above, and fall back to C, where UTF-8 is expected.
            if (charset != "UTF-8")
                empty.insert(u"LOCPATH"_s, locales);
            process.setProcessEnvironment(empty);
            process.start(QStringLiteral(TALLYFOLD_CLI_PATH), args);
            process.waitForFinished(60000);
            return process.readAllStandardOutput();
        };
        QStringEncoder encoder(charset.constData());
        // The expected text is encoded into the row's charset and compared as bytes, so a wrong
        // charset cannot be hidden by decoding.
        QCOMPARE(run({u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_}),
                 QByteArray(encoder.encode(u"Сохранено успешно 1gkf-файлов!\n"_s)));
        QCOMPARE(Entries(result_ + u"Book7"_s).size(), 1);
        // KOI8-R has no guillemets.
        const QByteArray help = run({u"--help"_s});
        // Under KOI8-R each of the two guillemets becomes one question mark, and the Russian
        // letters around them stay readable.
        const QString lacking =
            charset == "UTF-8" ? u"(по умолчанию «rezult»"_s : u"(по умолчанию ?rezult?"_s;
        QVERIFY2(help.contains(QByteArray(encoder.encode(lacking))), help.constData());
    }

    // A folder whose name is CP1251 bytes, as a Windows archive leaves it,
    // is the folder given, not "Папка не найдена".
    void aFolderNamedInOtherBytesIsFound()
    {
        // The name is put together as bytes, because these five are not valid UTF-8 and would not
        // survive a trip through QString.
        const RawNamedFolder raw(QFile::encodeName(dir_->path()) +
                                 "/\xc3\xeb\xe0\xe2\xfb"); // Главы
        QVERIFY(raw.made);
        const QByteArray& folder = raw.path;
        // The chapter is made with system calls for the same reason. If open fails it returns -1,
        // which close refuses, so the one comparison covers both calls.
        QVERIFY(::close(::open((folder + "/01.mp3").constData(), O_CREAT | O_WRONLY, 0644)) == 0);
        QProcess process;
        // QProcess passes text; bash gets the raw bytes from printf.
        process.start(u"bash"_s,
                      {u"-c"_s,
                       u"exec \"$0\" --dry-run --result \"$1\" --name Book7 \"$(printf \"$2\")\""_s,
                       QStringLiteral(TALLYFOLD_CLI_PATH), result_,
                       dir_->path() + u"/\\xc3\\xeb\\xe0\\xe2\\xfb"_s});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(process.exitCode(), 0);
        // A first line for 0001 shows that the folder was opened and its chapter found, not merely
        // that nothing was complained of.
        QVERIFY(process.readAllStandardOutput().startsWith("0001.gkf  "));
    }

    // The same folder as the settings file's result folder, in the file's
    // raw bytes, is found as --result finds it: the book is written there.
    void aResultFolderNamedInOtherBytesInTheSettingsIsFound()
    {
        const RawNamedFolder raw(QFile::encodeName(dir_->path()) +
                                 "/\xca\xed\xe8\xe3\xe8"); // Книги
        QVERIFY(raw.made);
        const QByteArray& folder = raw.path;
        MakeSources(2);
        const QString app = dir_->path() + u"/app/"_s;
        QDir().mkpath(app);
        // The program is copied into a folder of its own so that the settings file can be put
        // beside it without touching the build folder.
        QVERIFY(QFile::copy(QStringLiteral(TALLYFOLD_CLI_PATH), app + u"tallyfold-cli"_s));
        // The folder's bytes go into the file as they are, joined as byte strings. Turning them
        // into text and back would change the name under test.
        WriteBytes(app + u"Tallyfold.ini"_s, "[General]\r\nrezult=" + folder + "/\r\n");
        // No --result here: the settings file is the only source of the result folder, so the run
        // cannot succeed without reading it.
        const Outcome run = RunCli({u"--name"_s, u"Book7"_s, source_}, app + u"tallyfold-cli"_s);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Сохранено успешно 2gkf-файлов!\n"_s);
        // access takes the path as bytes. The playlist is looked for as well as the chapters,
        // since it is written to the result folder itself.
        for (const char* made : {"/Book7/0001.gkf", "/Book7/0002.gkf", "/BOOK_007.m3u"})
            QVERIFY2(::access((folder + made).constData(), F_OK) == 0, made);
    }

    // As coreutils do: output that could not be written is an error, not a
    // silent success.
    void aFullStdoutIsReportedAndFails_data()
    {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("--version") << false;
        QTest::newRow("--dry-run") << true;
    }

    void aFullStdoutIsReportedAndFails()
    {
        QFETCH(bool, dryRun);
        MakeSources(2);
        const QStringList args = dryRun ? QStringList{u"--result"_s, result_,        u"--name"_s,
                                                      u"Сказки"_s,   u"--dry-run"_s, source_}
                                        : QStringList{u"--version"_s};
        QProcess process;
        // Opening /dev/full works and each write to it fails with "no space left", which gives a
        // full disk on demand.
        process.setStandardOutputFile(u"/dev/full"_s);
        process.start(QStringLiteral(TALLYFOLD_CLI_PATH), args);
        QVERIFY(process.waitForFinished(60000));
        // Neither command has anything else to fail on, so the 1 comes from the lost output alone.
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
                 u"tallyfold-cli: ошибка записи: нет места на диске\n"_s);
        QCOMPARE(Entries(result_), QStringList());
    }

    void dryRunChangesNothing()
    {
        // --move is given on purpose: a dry run that forgot to hold back would show up as missing
        // sources as well as a new book.
        MakeSources(2);
        const Outcome run = RunCli({u"--result"_s, result_, u"--name"_s, u"Сказки"_s, u"--move"_s,
                                    u"--dry-run"_s, source_});
        QCOMPARE(run.exitCode, 0);
        // The lines of the main window's order viewer (F2).
        QCOMPARE(run.out, u"0001.gkf  ←  Глава 1.mp3\n0002.gkf  ←  Глава 2.mp3\n\n"
                          u"Плей лист: СКАЗ_0ки.m3u в папке результатов\n"_s);
        QCOMPARE(Entries(result_), QStringList());
        QCOMPARE(Entries(source_).size(), 2);
    }

    // The audio the book will not hold is named after the order, and is why
    // a folder of it alone is no book.
    void otherAudioIsNamed_data()
    {
        QTest::addColumn<int>("chapters");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // One line serves both rows, after the order when there are chapters and after the refusal
        // when there are none. The count of three m4b includes the file ending in .M4B, so the
        // case of an extension does not matter.
        const QString line = u"Не входят в книгу (не mp3): 3 m4b, 1 flac, 1 ogg.\n"_s;
        QTest::newRow("chapters beside them")
            << 2 << 0
            << u"0001.gkf  ←  Глава 1.mp3\n0002.gkf  ←  Глава 2.mp3\n\n"
               u"Плей лист: BOOK_007.m3u в папке результатов\n"_s +
                   line
            << QString();
        QTest::newRow("no mp3 at all")
            << 0 << 2 << QString() << u"не обнаружено\ntallyfold-cli: "_s + line;
    }

    void otherAudioIsNamed()
    {
        QFETCH(int, chapters);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The second row asks for 0 chapters, which leaves the other files alone in the folder and
        // turns the note into the reason for exit code 2.
        MakeSources(chapters);
        // cover.jpg is the control: it is no audio, so it must not appear in the counts.
        for (const QString& other : {u"Часть 1.m4b"_s, u"Часть 2.m4b"_s, u"Часть 3.M4B"_s,
                                     u"Отрывок.ogg"_s, u"Интервью.FLAC"_s, u"cover.jpg"_s})
            WriteBytes(source_ + other, "not mp3");
        const Outcome run =
            RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--dry-run"_s, source_});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        // Where no error is expected, stderr must be quite empty; elsewhere just its end is
        // compared, as the message before it names the folder.
        QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.endsWith(err), qPrintable(run.err));
    }

    void aBookInDiscFolders()
    {
        // The folders are made out of order, and CD10 would come before CD2 if names were compared
        // letter by letter. The expected order takes the digits as numbers: 1, 2, 10.
        for (const QString& disc : {u"CD10"_s, u"CD2"_s, u"CD1"_s}) {
            QDir().mkpath(source_ + disc);
            // The three files share one name, so each holds the name of its folder: 0003.gkf must
            // contain "CD10".
            WriteBytes(source_ + disc + u"/01.mp3"_s, disc.toUtf8());
        }
        const QStringList args{u"--result"_s, result_,     u"--name"_s,
                               u"Book7"_s,    u"--move"_s, source_};
        // The dry run comes first, on the same arguments, and must leave the sources for the real
        // move that follows.
        const Outcome dry = RunCli(args + QStringList{u"--dry-run"_s});
        QCOMPARE(dry.out,
                 u"0001.gkf  ←  CD1/01.mp3\n0002.gkf  ←  CD2/01.mp3\n"
                 u"0003.gkf  ←  CD10/01.mp3\n\nПлей лист: BOOK_007.m3u в папке результатов\n"_s);
        const Outcome run = RunCli(args);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Сохранено успешно 3gkf-файлов!\n"_s);
        QCOMPARE(ReadBytes(result_ + u"Book7/0003.gkf"_s), QByteArray("CD10"));
        // The whole tree has to go after a move: the source folder and the three emptied disc
        // folders in it.
        QVERIFY(!QFileInfo::exists(source_));
    }

    // The report's two-CD book: the tags beside each line, a note where
    // their order parts from the names', and --order tags making the book
    // in the tags' order, each file its chapter's bytes.
    void aTwoDiscBookByItsTags_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("note");
        QTest::newRow("numbered") << int(ReportNames::Numbered)
                                  << u"0001.gkf  ←  01.mp3   [1/2 · 01 · Глава первая]"_s
                                  << QString();
        // By title, "вторая" sorts before "первая", so 0001 is track 2 and 0002 is track 1;
        // "пятая" comes third and is track 2 of disc 2. Three differences are named and an
        // ellipsis stands for the rest.
        QTest::newRow("named by title")
            << int(ReportNames::ByTitle)
            << u"0001.gkf  ←  Глава вторая.mp3   [1/2 · 02 · Глава вторая]"_s
            << u"Порядок по тегам отличается: 0001.gkf (диск 1, дорожка 2), 0002.gkf (диск 1, "_s
               u"дорожка 1), 0003.gkf (диск 2, дорожка 2) …\n"_s;
    }

    void aTwoDiscBookByItsTags()
    {
        QFETCH(int, names);
        QFETCH(QString, firstLine);
        QFETCH(QString, note);
        WriteReportBook(source_, ReportNames(names));
        const QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_};
        const Outcome dry = RunCli(args + QStringList{u"--dry-run"_s});
        QCOMPARE(dry.exitCode, 0);
        QVERIFY2(dry.out.startsWith(firstLine + u'\n'), qPrintable(dry.out));
        // An empty note leaves the playlist line straight after the blank line, so the numbered
        // row also proves that no note is printed when both orders agree.
        QVERIFY2(
            dry.out.endsWith(u"\n\n"_s + note + u"Плей лист: BOOK_007.m3u в папке результатов\n"_s),
            qPrintable(dry.out));
        // With --order tags, 0001 must be the book's first chapter under either naming, although
        // by title its file would come second.
        const Outcome byTags = RunCli(args + QStringList{u"--order"_s, u"tags"_s, u"--dry-run"_s});
        QVERIFY2(byTags.out.startsWith(u"0001.gkf  ←  "_s + ReportFileName(1, ReportNames(names)) +
                                       u"   [1/2 · 01 · Глава первая]\n"_s),
                 qPrintable(byTags.out));
        // The note compares the names' order with the tags', so it has no place once the tags'
        // order is the one in use.
        QVERIFY(!byTags.out.contains(u"Порядок по тегам"_s));
        const Outcome run = RunCli(args + QStringList{u"--order"_s, u"tags"_s});
        QCOMPARE(run.exitCode, 0);
        // The bytes are compared chapter by chapter, so the order is proved in the files and not
        // merely in the listing.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(ReadBytes(result_ + u"Book7/000%1.gkf"_s.arg(k)), ReportChapter(k));
    }

    // Tags that give no order: said beside the names' order, and refused
    // for --order tags as a bad argument, before anything is written.
    void anUnavailableTagOrderIsRefused_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a track missing")
            << int(ReportFault::MissingTrack)
            << u"Порядок по тегам недоступен: у файла Глава пятая.mp3 нет номера дорожки."_s;
        // The two files are named in the order of their names, "пятая" before "четвёртая", though
        // both claim track 1 of disc 2.
        QTest::newRow("a track twice")
            << int(ReportFault::DuplicateTrack)
            << u"Порядок по тегам недоступен: у файлов Глава пятая.mp3 и Глава четвёртая.mp3 "_s
               u"одни и те же диск и дорожка (диск 2, дорожка 1)."_s;
    }

    void anUnavailableTagOrderIsRefused()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        WriteReportBook(source_, ReportNames::ByTitle, ReportFault(fault));
        const QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_};
        // In the names' order the faulty tags are no obstacle: the dry run succeeds and gives the
        // reason as a note above the playlist line.
        const Outcome dry = RunCli(args + QStringList{u"--dry-run"_s});
        QCOMPARE(dry.exitCode, 0);
        QVERIFY2(dry.out.contains(u"\n\n"_s + reason + u"\nПлей лист: "_s), qPrintable(dry.out));
        // The dry run and the real run have to refuse alike, with the same text and nothing on
        // stdout, so that a dry run can be relied on to foretell the run.
        for (const bool dryRun : {true, false}) {
            const Outcome refused = RunCli(args + QStringList{u"--order"_s, u"tags"_s} +
                                           (dryRun ? QStringList{u"--dry-run"_s} : QStringList()));
            QCOMPARE(refused.exitCode, 2);
            QCOMPARE(refused.out, QString());
            QCOMPARE(refused.err, u"tallyfold-cli: "_s + reason + u'\n');
        }
        QCOMPARE(Entries(result_), QStringList());
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("sources");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        // "Book" has four characters, one short of the least allowed.
        QTest::newRow("short name")
            << QStringList{u"--name"_s, u"Book"_s} << 3 << 2 << u"не менее 5"_s;
        QTest::newRow("forbidden name") << QStringList{u"--name"_s, u"Bo:ok1"_s} << 3 << 2
                                        << u"Символ \":\" не может присутствовать в имени папки!"_s;
        // Twelve files need numbers up to 12, so the lowest width offered is 2 and one digit is
        // refused.
        QTest::newRow("digits below the file count")
            << QStringList{u"--name"_s, u"Book7"_s, u"--digits"_s, u"1"_s} << 12 << 2
            << u"допустимо от 2 до 8"_s;
        QTest::newRow("no mp3 files")
            << QStringList{u"--name"_s, u"Book7"_s} << 0 << 2 << u"не обнаружено"_s;
        QTest::newRow("line break in the name")
            << QStringList{u"--name"_s, u"Book\r\n7x"_s} << 3 << 2 << u"Недопустимое имя книги!"_s;
        // The playlist beside the folder writes the folder's name into each entry, so a letter
        // that the playlist cannot hold spoils the book's name. The next test shows the same name
        // accepted with the playlist inside.
        QTest::newRow("name the playlist beside cannot hold")
            << QStringList{u"--name"_s, u"Pokémon Книга"_s} << 3 << 2
            << u"tallyfold-cli: Символ \"é\" нельзя записать в плей лист.\n"_s;
        QTest::newRow("extension the playlist cannot hold")
            << QStringList{u"--name"_s, u"Book7"_s, u"--ext"_s, u"ā"_s} << 3 << 2
            << u"tallyfold-cli: Символ \"ā\" нельзя записать в плей лист.\n"_s;
        // A Cyrillic letter takes two bytes in UTF-8. The folder name is 254 bytes and would fit,
        // but the playlist's adds an underscore and ".m3u": 254 + 1 + 4 = 259, over the 255 a file
        // name may have.
        QTest::newRow("127 Cyrillic letters")
            << QStringList{u"--name"_s, QString(127, u'Я'), u"--move"_s} << 3 << 2
            << u"tallyfold-cli: Слишком длинное имя книги!\ntallyfold-cli: Не больше 255 байт в "
               u"имени папки и плей листа.\n"_s;
        QTest::newRow("name ending with a space")
            << QStringList{u"--name"_s, u"Book2 "_s} << 3 << 2
            << u"tallyfold-cli: Имя книги не может кончаться точкой или пробелом!\n"_s;
        // Windows wrote 0001 while the playlist named "0001. " and "0001..".
        for (const QString& extension : {u"gk."_s, u"ab "_s, u"."_s, u" "_s})
            QTest::addRow("extension \"%s\"", qPrintable(extension))
                << QStringList{u"--name"_s, u"Book7"_s, u"--ext"_s, extension} << 3 << 2
                << u"tallyfold-cli: Расширение не может содержать точку или кончаться пробелом!\n"_s;
        QTest::newRow("a move with --replace")
            << QStringList{u"--name"_s, u"Book7"_s, u"--move"_s, u"--replace"_s} << 3 << 2
            << u"tallyfold-cli: Перемещение не заменяет файлы: --replace не сочетается с --move.\n"_s;
        QTest::newRow("an order neither name nor tags")
            << QStringList{u"--name"_s, u"Book7"_s, u"--order"_s, u"track"_s} << 3 << 2
            << u"tallyfold-cli: Порядок книги — name или tags, а не \"track\".\n"
               u"tallyfold-cli: Подробнее: tallyfold-cli --help\n"_s;
        QTest::newRow("unknown option, in Russian")
            << QStringList{u"--name"_s, u"Book7"_s, u"--bogus"_s} << 3 << 2
            << u"tallyfold-cli: Неизвестный параметр «bogus».\n"
               u"tallyfold-cli: Подробнее: tallyfold-cli --help\n"_s;
    }

    void playlistInsideHoldsAnyName()
    {
        MakeSources(1);
        const Outcome run = RunCli({u"--result"_s, result_, u"--name"_s, u"Pokémon Книга"_s,
                                    u"--playlist-inside"_s, source_});
        QCOMPARE(run.exitCode, 0);
        // Inside the folder the entries are bare file names, so "é" does not occur in the
        // playlist's text; it appears just in the playlist's own file name.
        QCOMPARE(ReadBytes(result_ + u"Pokémon Книга/POKÉ_mon Книга.m3u"_s),
                 QByteArray("#EXTM3U\r\n0001.gkf\r\n"));
    }

    void bookFolderWithFilesIsRefusedUnlessReplace()
    {
        MakeSources(2);
        QDir().mkpath(result_ + u"Book7"_s);
        // The file has the name the new book's first chapter would take, so a run that went ahead
        // would overwrite it and the comparison below would show it.
        WriteBytes(result_ + u"Book7/0001.gkf"_s, "moved here by a killed run");
        const QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_};
        const Outcome refused = RunCli(args);
        QCOMPARE(refused.exitCode, 3);
        QVERIFY2(
            refused.err.startsWith(u"tallyfold-cli: Папка книги уже существует и не пуста: "_s +
                                   result_ + u"Book7\n"_s),
            qPrintable(refused.err));
        QCOMPARE(ReadBytes(result_ + u"Book7/0001.gkf"_s),
                 QByteArray("moved here by a killed run"));

        // Only temporary files of ours: the folder counts as empty.
        QFile::remove(result_ + u"Book7/0001.gkf"_s);
        WriteBytes(result_ + u"Book7/.tallyfold-tmp-1-1"_s, "partial");
        QCOMPARE(RunCli(args).exitCode, 0);
        // The run before has just finished a book here, so without --replace this one would end
        // with 3, as the first did.
        QCOMPARE(RunCli(args + QStringList{u"--replace"_s}).exitCode, 0);
        // The temporary file put there above is gone as well: a successful run clears such
        // leftovers away.
        QCOMPARE(Entries(result_ + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
    }

    // --append adds the same chapters again as new ones, each time saying
    // how many the book held; without it the book stays as today.
    void appendAddsAfterTheBookEachTime_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void appendAddsAfterTheBookEachTime()
    {
        QFETCH(bool, move);
        MakeSources(2);
        QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_};
        QCOMPARE(RunCli(args).exitCode, 0);
        // The same command once more, now against a finished book: refused, and without a word of
        // adding, since --append was not given.
        const Outcome refused = RunCli(args);
        QCOMPARE(refused.exitCode, 3);
        QVERIFY(!refused.out.contains(u"Добавление"_s));
        if (move)
            args << u"--move"_s;
        args << u"--append"_s;
        // --digits 3 is asked for, yet the new names have four digits: added chapters follow the
        // width of the book that is there. The numbers go on from 0002.
        const Outcome dry = RunCli(args + QStringList{u"--dry-run"_s, u"--digits"_s, u"3"_s});
        QCOMPARE(dry.exitCode, 0);
        QVERIFY2(dry.out.startsWith(u"0003.gkf  ←  Глава 1.mp3\n0004.gkf  ←  Глава 2.mp3\n"_s),
                 qPrintable(dry.out));
        const Outcome first = RunCli(args);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out, u"Добавление в конец книги Book7: в ней уже 2 файлов.\n"
                            u"Сохранено успешно 2gkf-файлов!\n"_s);
        // The first --append took the sources away together with their folder, so both have to be
        // made again before the second one.
        if (move) {
            QVERIFY(!QFileInfo::exists(source_));
            QDir().mkpath(source_);
            MakeSources(2);
        }
        const Outcome second = RunCli(args);
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.out.startsWith(u"Добавление в конец книги Book7: в ней уже 4 файлов."_s),
                 qPrintable(second.out));
        // The two chapters went in three times, so odd numbers hold the first and even ones the
        // second: k = 5 gives 2 - 1 = 1, k = 6 gives 2 - 0 = 2.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(ReadBytes(result_ + u"Book7/000%1.gkf"_s.arg(k)),
                     Pattern(2 - k % 2, 2000 + 2 - k % 2));
        QVERIFY(ReadBytes(result_ + u"BOOK_007.m3u"_s).endsWith("Book7\\0006.gkf\r\n"));
    }

    void appendStopsWhenTheNumbersWouldNotFit()
    {
        // One digit numbers up to 9. The six files fit at first, but six more would need numbers
        // up to 12.
        MakeSources(6);
        QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s,
                         u"--digits"_s, u"1"_s,  source_};
        QCOMPARE(RunCli(args).exitCode, 0);
        for (const QStringList& extra :
             {QStringList{u"--append"_s}, QStringList{u"--append"_s, u"--dry-run"_s}}) {
            const Outcome full = RunCli(args + extra);
            QCOMPARE(full.exitCode, 3);
            QVERIFY2(
                full.err.endsWith(u"Книга \"Book7\" не вмещает ещё 6 файлов при 1 цифрах.\n"_s),
                qPrintable(full.err));
        }
        // Still six: the check comes before the first file is added, so the book is not filled up
        // to 9 and then left.
        QCOMPARE(Entries(result_ + u"Book7"_s).size(), 6);
    }

    // A chapter deleted from the card leaves a book its playlist no longer
    // matches: --append says so and touches nothing, rather than pointing to
    // --replace, which would take the rest of the book.
    void appendToABookMissingAChapterSaysSo()
    {
        MakeSources(3);
        QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_};
        QCOMPARE(RunCli(args).exitCode, 0);
        QVERIFY(QFile::remove(result_ + u"Book7/0002.gkf"_s));
        // Kept before the refused runs, so that the playlist can be compared byte for byte after
        // each of them.
        const QByteArray playlist = ReadBytes(result_ + u"BOOK_007.m3u"_s);
        // The refusal has to be the same for a copy, a dry run and a move; for the move it matters
        // most that the three sources are still there afterwards.
        for (const QStringList& extra :
             {QStringList{u"--append"_s}, QStringList{u"--append"_s, u"--dry-run"_s},
              QStringList{u"--append"_s, u"--move"_s}}) {
            const Outcome refused = RunCli(args + extra);
            QCOMPARE(refused.exitCode, 3);
            QCOMPARE(refused.err,
                     u"tallyfold-cli: Книга \"Book7\" неполна: в её папке нет файла 0002.gkf, "
                     u"названного в её плейлисте. Новые файлы в её конец не добавлены.\n"_s);
            QCOMPARE(Entries(result_ + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0003.gkf"_s}));
            QCOMPARE(ReadBytes(result_ + u"BOOK_007.m3u"_s), playlist);
            QCOMPARE(Entries(source_).size(), 3);
        }
    }

    // A dry run stops where the run would: an earlier book stays unless --replace.
    void dryRunRefusesABookFolderWithFiles()
    {
        MakeSources(2);
        QDir().mkpath(result_ + u"Book7"_s);
        WriteBytes(result_ + u"Book7/0001.gkf"_s, "an earlier book");
        const QStringList args{u"--result"_s, result_,        u"--name"_s,
                               u"Book7"_s,    u"--dry-run"_s, source_};
        const Outcome refused = RunCli(args);
        QCOMPARE(refused.exitCode, 3);
        QCOMPARE(refused.out, QString());
        QCOMPARE(refused.err, u"tallyfold-cli: Папка книги уже существует и не пуста: "_s +
                                  result_ +
                                  u"Book7\n"
                                  u"tallyfold-cli: Чтобы заменить её файлы, добавьте "
                                  u"--replace.\n"_s);

        // --replace lifts the refusal and gives the listing, but a dry run still may not touch the
        // file it would replace.
        const Outcome replacing = RunCli(args + QStringList{u"--replace"_s});
        QCOMPARE(replacing.exitCode, 0);
        QVERIFY2(replacing.out.startsWith(u"0001.gkf  ←  Глава 1.mp3\n"_s),
                 qPrintable(replacing.out));
        QCOMPARE(Entries(result_ + u"Book7"_s), QStringList{u"0001.gkf"_s});
        QCOMPARE(ReadBytes(result_ + u"Book7/0001.gkf"_s), QByteArray("an earlier book"));
        QCOMPARE(Entries(source_).size(), 2);
    }

    // The program reads its settings beside itself when it finds them there.
    // What stands at the file's name: the content written, a folder, a FIFO,
    // a link to /dev/zero, or the content in a file its user may not read.
    void settingsProblemsAreNamed_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        const QByteArray usable = "[General]\r\nrezult=/tmp/\r\n";
        QTest::newRow("a folder") << u"folder"_s << QByteArray() << u"— это папка."_s;
        // Opening a FIFO that has no writer waits for one, and /dev/zero has no end. A program
        // that read before looking at the kind of file would hang on this row or the next instead
        // of naming the problem.
        QTest::newRow("a FIFO") << u"fifo"_s << QByteArray() << u"— это не обычный файл."_s;
        QTest::newRow("a link to /dev/zero")
            << u"zero"_s << QByteArray() << u"— это не обычный файл."_s;
        // The line is valid and the key is there, so the size alone is at fault: the 2^20
        // semicolons are a full MiB and the text around them puts the file over it.
        QTest::newRow("over 1 MiB")
            << u"file"_s << usable + QByteArray(qsizetype(1) << 20, ';') + "\r\n"
            << u"больше 1 МиБ."_s;
        QTest::newRow("not its user's to read")
            << u"unreadable"_s << usable << u"не читается (нет доступа)."_s;
        // The length is given because the text holds zero bytes, at which a plain C string would
        // end. The first two bytes are the UTF-16 byte order mark.
        QTest::newRow("UTF-16") << u"file"_s << QByteArray("\xFF\xFE[\0G\0e\0n\0]\0", 10)
                                << u"записан в UTF-16, а нужен UTF-8."_s;
        QTest::newRow("a NUL byte") << u"file"_s << QByteArray("[General]\r\nrezult=/a\0b/\r\n", 24)
                                    << u"содержит нулевой байт: это не текст."_s;
        QTest::newRow("no key") << u"file"_s << QByteArray("[General]\r\nbook=/tmp/\r\n")
                                << u"не содержит ключа rezult в разделе [General]."_s;
    }

    void settingsProblemsAreNamed()
    {
        QFETCH(QString, place);
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        const bool asUser = place == u"unreadable"_s;
        // Root may read a file whatever its permissions say, so the case needs an ordinary user,
        // and setpriv can switch to one only when the test itself is root.
        if (asUser && (::geteuid() != 0 || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty()))
            QSKIP("needs root and setpriv to act as an ordinary user");
        MakeSources(1);
        const QString app = dir_->path() + u"/app/"_s;
        QDir().mkpath(app);
        QVERIFY(QFile::copy(QStringLiteral(TALLYFOLD_CLI_PATH), app + u"tallyfold-cli"_s));
        const QString ini = app + u"Tallyfold.ini"_s;
        if (place == u"folder"_s)
            QDir().mkpath(ini);
        else if (place == u"fifo"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0644), 0);
        else if (place == u"zero"_s)
            QVERIFY(QFile::link(u"/dev/zero"_s, ini));
        else
            WriteBytes(ini, content);
        QStringList prefix;
        if (asUser) {
            // Root's own file, private; the program and the book are the user's to reach.
            QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
            // QTemporaryDir makes its folder for its owner alone, so the other user could not even
            // reach the program. In Qt's flags 0x7755 is read, write and enter for the owner, read
            // and enter for the rest.
            for (const QString& folder : {dir_->path(), app, source_})
                QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
            prefix = QStringList{u"setpriv"_s, u"--reuid=65534"_s, u"--regid=65534"_s,
                                 u"--clear-groups"_s};
        }
        const Outcome run =
            RunCli({u"--name"_s, u"Book7"_s, source_}, app + u"tallyfold-cli"_s, prefix);
        // The settings file was to supply the result folder, so the run ends as if none had been
        // given, and the message names the file and why it was of no use.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, u"tallyfold-cli: Укажите папку результатов: --result ПАПКА.\n"
                          u"tallyfold-cli: Файл настроек "_s +
                              ini + u' ' + problem +
                              u"\ntallyfold-cli: Подробнее: tallyfold-cli --help\n"_s);
    }

    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, sources);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        MakeSources(sources);
        // The result folder and the source folder are the same for all rows, so a row holds just
        // the arguments that make it fail.
        const Outcome run =
            RunCli(QStringList{u"--result"_s, result_} + args + QStringList{source_});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY2(run.err.startsWith(u"tallyfold-cli: "_s), qPrintable(run.err));
        // A refusal comes before anything is made: not even an empty book folder may be left in
        // the result folder.
        QCOMPARE(Entries(result_), QStringList());
    }

    // Killed after the last source went into the book, before the playlist:
    // the same command finishes the book, with or without the emptied folder.
    void aBookWhoseSourcesAllArrivedIsFinished_data()
    {
        QTest::addColumn<bool>("folderGone");
        QTest::newRow("the source folder gone") << true;
        QTest::newRow("the source folder emptied") << false;
    }

    void aBookWhoseSourcesAllArrivedIsFinished()
    {
        QFETCH(bool, folderGone);
        MakeSources(3);
        const QString book = result_ + u"Book7/"_s;
        QDir().mkpath(book);
        // The state of the interrupted run is built by hand: a plan naming the source folder and
        // its files, and the chapters already under their new names.
        tallyfold::PlanFile plan{source_, {}};
        for (int k = 1; k <= 3; ++k) {
            const QString name = u"Глава %1.mp3"_s.arg(k);
            // The stamp is taken before the rename below, since afterwards the source path no
            // longer exists.
            plan.files.append(
                {u"000%1.gkf"_s.arg(k), name, tallyfold::StampOf(source_ + name).value});
            QVERIFY(QFile::rename(source_ + name, book + u"000%1.gkf"_s.arg(k)));
        }
        QVERIFY(tallyfold::WritePlanFile(book, plan).ok());
        if (folderGone)
            QVERIFY(QDir(source_).removeRecursively());

        const Outcome run =
            RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--move"_s, source_});
        QCOMPARE(run.exitCode, 0);
        // All three chapters are found by way of the plan. With the folder gone no source could be
        // listed, and without the plan the run would end as a folder not found.
        QCOMPARE(run.out, u"Продолжение прерванной записи книги Book7: на месте 3 из 3 файлов.\n"
                          u"Сохранено успешно 3gkf-файлов!\n"_s);
        // The plan file is gone from the book: it stays while there is something to finish and is
        // removed by the run that finishes.
        QCOMPARE(Entries(book), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s, u"0003.gkf"_s}));
        QCOMPARE(ReadBytes(result_ + u"BOOK_007.m3u"_s),
                 QByteArray("#EXTM3U\r\nBook7\\0001.gkf\r\nBook7\\0002.gkf\r\nBook7\\0003."
                            "gkf\r\n"));
        // The emptied folder has to go too, so both rows end in the same state as a move that was
        // never interrupted.
        QVERIFY(!QFileInfo::exists(source_));
    }

    // Without an interrupted run to finish, a folder that is not there is
    // refused before anything.
    void aMissingSourceFolderIsRefused()
    {
        const Outcome run =
            RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, dir_->path() + u"/no/such"_s});
        QCOMPARE(run.exitCode, 2);
        // The folder is named with a closing slash although it was given without one: the message
        // shows the path as the parser keeps it.
        QCOMPARE(run.err, u"tallyfold-cli: Папка не найдена: "_s + dir_->path() + u"/no/such/\n"_s);
        QCOMPARE(Entries(result_), QStringList());
    }

    // A move replaces nothing: into a folder that holds files it stops at
    // once, whatever the files are.
    void aMoveIntoAFolderHoldingFilesStops()
    {
        MakeSources(2);
        QDir().mkpath(result_ + u"Book7"_s);
        // The file in the way has the name of the second chapter, so a move that looked no further
        // than its first target would already have taken one source.
        WriteBytes(result_ + u"Book7/0002.gkf"_s, "taken");
        const Outcome run =
            RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--move"_s, source_});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, u"tallyfold-cli: Папка книги \"Book7\" уже содержит файлы (1). "
                          u"Перемещение не заменяет файлы: выберите другое имя книги.\n"_s);
        QCOMPARE(ReadBytes(result_ + u"Book7/0002.gkf"_s), QByteArray("taken"));
        QCOMPARE(Entries(source_).size(), 2);
    }

    void someFailedExitsWithOne()
    {
        MakeSources(2);
        // --replace lets a copy replace a file, never a folder.
        QDir().mkpath(result_ + u"Book7/0002.gkf"_s);
        // The folder holds a file, so it could not be quietly removed as an empty one, and the
        // file's survival is checked at the end.
        WriteBytes(result_ + u"Book7/0002.gkf/kept"_s, "taken");
        const Outcome run =
            RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--replace"_s, source_});
        // 1 and not 3: the run was allowed to start, saved the first chapter and failed on the
        // second.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 u"tallyfold-cli: Сохранено 1 из 2 gkf-файлов.\n"
                 u"tallyfold-cli: Не удалось обработать: Глава 2.mp3 (на этом месте папка).\n"
                 u"tallyfold-cli: Запустите запись снова, чтобы повторить.\n"_s);
        QCOMPARE(ReadBytes(result_ + u"Book7/0002.gkf/kept"_s), QByteArray("taken"));
    }

    // Six chapters of two discs, each numbered within its disc: the book's
    // files say 1/6 … 6/6 and no disc; a copy's sources stay byte for byte.
    void retagSetsEachFilesPlace_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void retagSetsEachFilesPlace()
    {
        QFETCH(bool, move);
        QList<QByteArray> sources;
        for (int i = 0; i < 6; ++i) {
            const QString path = source_ + u"0%1.mp3"_s.arg(i + 1);
            // For i = 3 the tags read track 1/3 of disc 2/2, so tracks 1 to 3 occur twice. The
            // title counts straight through and shows later which chapter a file is.
            WriteTaggedChapter(path, u"%1/3"_s.arg(i % 3 + 1), u"%1/2"_s.arg(i / 3 + 1),
                               u"Часть %1"_s.arg(i + 1));
            sources.append(ReadBytes(path));
        }
        // The source folder comes last here, so --move is put at the front for the moving row.
        QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--retag"_s, source_};
        if (move)
            args.prepend(u"--move"_s);
        const Outcome run = RunCli(args);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 u"Сохранено успешно 6gkf-файлов!\nТеги дорожек исправлены: 1/6 … 6/6.\n"_s);
        for (int k = 1; k <= 6; ++k) {
            const QString target = result_ + u"Book7/000%1.gkf"_s.arg(k);
            // The place is now counted over the whole book: the fourth file, once 1/3 of disc 2,
            // must read 4/6. A disc of 0 is how the reader reports that no disc is set.
            const tallyfold::TrackTags tags = tallyfold::ReadTrackTags(target);
            QCOMPARE(tags.Track, k);
            QCOMPARE(tags.TrackTotal, 6);
            QCOMPARE(tags.Disc, 0);
            QCOMPARE(tags.Title, u"Часть %1"_s.arg(k));
            TagLib::MPEG::File file(QFile::encodeName(target).constData(), false);
            QVERIFY(file.hasID3v2Tag());
            // The sources were tagged as ID3v2.4, and the book's files carry version 2.3.
            QCOMPARE(int(file.ID3v2Tag()->header()->majorVersion()), 3);
            // The sound must come through untouched: the frames written at the start have to be
            // found whole behind the new tag.
            QVERIFY(ReadBytes(target).contains(Mp3Frames()));
            if (const QString listed = ListedById3v2(target); !listed.isEmpty()) {
                QVERIFY2(listed.contains(u"TRCK (Track number/Position in set): %1/6"_s.arg(k)),
                         qPrintable(listed));
                QVERIFY2(!listed.contains(u"TPOS"_s), qPrintable(listed));
            }
            // After a move there is no source left to compare; after a copy it must equal the
            // bytes read before the run.
            if (!move)
                QCOMPARE(ReadBytes(source_ + u"0%1.mp3"_s.arg(k)), sources[k - 1]);
        }
        QCOMPARE(QFileInfo::exists(source_), !move);
    }

    // A tag that runs past its file's end cannot be rewritten without
    // cutting the chapter: the file is named and not counted, nothing of it
    // stands half-written, and the plan stays for a rerun.
    void aFileWhoseTagsCannotBeSetIsNamed_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    void aFileWhoseTagsCannotBeSetIsNamed()
    {
        QFETCH(bool, move);
        WriteTaggedChapter(source_ + u"1.mp3"_s, u"1"_s, u"1"_s, u"Первая"_s);
        // The third argument overstates the tag's length, so by its own header the tag takes in
        // the audio that follows it and more.
        const QByteArray broken =
            Id3v2Tag(3, {{"TRCK", TextEncoding::Latin1, "2"}}, 1u << 20) + Mp3Frames();
        WriteBytes(source_ + u"2.mp3"_s, broken);
        QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--retag"_s, source_};
        if (move)
            args.prepend(u"--move"_s);
        const Outcome run = RunCli(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"Сохранено 1 из 2 gkf-файлов."_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"Не удалось обработать: 2.mp3 (теги файла повреждены, "
                                  u"исправить их нельзя)."_s),
                 qPrintable(run.err));
        // The good file reads 1/2 although one file was saved: the total is that of the planned
        // book, so it will still be right after a rerun completes it.
        QCOMPARE(tallyfold::ReadTrackTags(result_ + u"Book7/0001.gkf"_s).TrackTotal, 2);
        const QStringList held = Entries(result_ + u"Book7"_s);
        // The plan must stay behind, or the next run would find a folder with files in it and no
        // record that it had been interrupted.
        QVERIFY(held.contains(QString::fromLatin1(tallyfold::kPlanFileName)));
        if (move) {
            // Moved, so kept where it arrived, as it was.
            QCOMPARE(ReadBytes(result_ + u"Book7/0002.gkf"_s), broken);
        } else {
            QCOMPARE(held.size(), 2); // the plan and 0001.gkf: no temporary file either
            QCOMPARE(ReadBytes(source_ + u"2.mp3"_s), broken);
        }
    }

    // Files added after a finished book take their tags' numbers from it.
    void retagGoesOnFromTheBooksNumbers()
    {
        // Both files claim track 1, so the numbers checked below cannot come from the sources.
        for (int k = 1; k <= 2; ++k)
            WriteTaggedChapter(source_ + u"0%1.mp3"_s.arg(k), u"1"_s, u"1/1"_s, u"Часть"_s);
        const QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_};
        // The first run is without --retag; the numbering that follows rests on how many files the
        // book holds, not on what their tags say.
        QCOMPARE(RunCli(args).exitCode, 0);
        // Two files are there and two are added, so the new ones become 3/4 and 4/4.
        const Outcome added = RunCli(args + QStringList{u"--append"_s, u"--retag"_s});
        QCOMPARE(added.exitCode, 0);
        QVERIFY2(added.out.endsWith(u"Теги дорожек исправлены: 3/4 … 4/4.\n"_s),
                 qPrintable(added.out));
        for (int k = 3; k <= 4; ++k) {
            const tallyfold::TrackTags tags =
                tallyfold::ReadTrackTags(result_ + u"Book7/000%1.gkf"_s.arg(k));
            QCOMPARE(tags.Track, k);
            QCOMPARE(tags.TrackTotal, 4);
        }
    }

    // A run cut short after its files were moved, before their tags were
    // set, is finished as it was planned, whatever this run is asked.
    void aResumedRunRetagsAsPlanned()
    {
        const QString book = result_ + u"Book7/"_s;
        QDir().mkpath(book);
        // The true in the plan asks for the tags to be set. The command below has no --retag, so
        // it is the plan alone that makes the run do it.
        tallyfold::PlanFile plan{source_, {}, true};
        for (int k = 1; k <= 3; ++k) {
            const QString name = u"Глава %1.mp3"_s.arg(k);
            WriteTaggedChapter(source_ + name, u"9"_s, u"2/2"_s, name);
            // The stamp describes the file as it was before any retagging, which is why the first
            // file no longer matches it further down.
            plan.files.append(
                {u"000%1.gkf"_s.arg(k), name, tallyfold::StampOf(source_ + name).value});
            QVERIFY(QFile::rename(source_ + name, book + u"000%1.gkf"_s.arg(k)));
        }
        QVERIFY(tallyfold::WritePlanFile(book, plan).ok());
        // The first was retagged before the run was cut short: its length
        // is not its source's any more, and it counts all the same.
        QVERIFY(tallyfold::RetagInPlace(book + u"0001.gkf"_s, 1, 3).ok());
        const Outcome run =
            RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, u"--move"_s, source_});
        QCOMPARE(run.exitCode, 0);
        // The continued run says that it keeps to the earlier options, so the user is told why
        // tags change without having asked for it here.
        QCOMPARE(run.out,
                 u"Продолжение прерванной записи книги Book7: на месте 3 из 3 файлов.\n"
                 u"Продолжение с прежними параметрами: теги дорожек исправляются.\n"
                 u"Сохранено успешно 3gkf-файлов!\nТеги дорожек исправлены: 1/3 … 3/3.\n"_s);
        // The first file is included: setting its tags a second time, or leaving them, must give
        // the same 1/3.
        for (int k = 1; k <= 3; ++k) {
            const tallyfold::TrackTags tags =
                tallyfold::ReadTrackTags(book + u"000%1.gkf"_s.arg(k));
            QCOMPARE(tags.Track, k);
            QCOMPARE(tags.TrackTotal, 3);
            QCOMPARE(tags.Disc, 0);
        }
    }

    void killedMidCopyLeavesNoPartialFile()
    {
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        // 200 MiB, so that the copy takes more than one call and there is a second one to be
        // killed at. The small file sorts after it and is not reached.
        WriteBytes(source_ + u"big.mp3"_s, QByteArray(200 << 20, 'b'));
        WriteBytes(source_ + u"small.mp3"_s, "small");
        // The second chunk of the first file's copy kills the process.
        const QStringList prefix{strace,  u"-f"_s,
                                 u"-o"_s, u"/dev/null"_s,
                                 u"-e"_s, u"trace=copy_file_range"_s,
                                 u"-e"_s, u"inject=copy_file_range:signal=SIGKILL:when=2"_s};
        const QStringList args{u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_};
        // -1 is RunCli's sign for an end by signal: strace ends by the same signal as the program
        // it traced.
        QCOMPARE(RunCli(args, QStringLiteral(TALLYFOLD_CLI_PATH), prefix).exitCode, -1);

        QCOMPARE(ReadBytes(source_ + u"big.mp3"_s).size(), qsizetype(200 << 20));
        // The copy was being written to an unnamed file: nothing is left of
        // it, only the run's plan.
        QCOMPARE(Entries(result_ + u"Book7"_s), QStringList{u".tallyfold-plan"_s});

        const Outcome rerun = RunCli(args);
        QCOMPARE(rerun.exitCode, 0);
        // 0 of 2: the half-copied file does not count as being in place and is copied again from
        // its start.
        QCOMPARE(rerun.out, u"Продолжение прерванной записи книги Book7: на месте 0 из 2 файлов.\n"
                            u"Сохранено успешно 2gkf-файлов!\n"_s);
        QCOMPARE(Entries(result_ + u"Book7"_s), (QStringList{u"0001.gkf"_s, u"0002.gkf"_s}));
        QCOMPARE(ReadBytes(result_ + u"Book7/0001.gkf"_s).size(), qsizetype(200 << 20));
    }

    void aSignalStopsTheRunBetweenFiles_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        // A shell reports an end by signal as 128 plus its number, and the program keeps to that:
        // SIGTERM is 15, so 143; SIGINT is 2, so 130; SIGHUP is 1, so 129.
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGHUP: the terminal closed") << int(SIGHUP) << 129;
    }

    void aSignalStopsTheRunBetweenFiles()
    {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        const QStringList args{u"--result"_s, result_,     u"--name"_s,
                               u"Book7"_s,    u"--move"_s, source_};
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        QProcess process;
        SignalMidRun(process, strace, args, {}, signal);
        // The checks inside SignalMidRun return from that helper only. Going on after a failure
        // would wait for a run that was never signalled.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(process.waitForFinished(30000));
        // strace hands on the exit code of the program it traced, so this is the program's own
        // answer to the signal.
        QCOMPARE(process.exitCode(), exitCode);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(
            err.contains(
                u"Запись книги остановлена. Запустите ту же команду снова, чтобы продолжить."_s),
            qPrintable(err));
        const QStringList made = Entries(result_ + u"Book7"_s);
        QVERIFY(made.contains(u".tallyfold-plan"_s));
        // The plan is known to be among the entries, so fewer than 41 means at most 39 chapters:
        // the run really did stop early.
        QVERIFY2(made.size() < 41, qPrintable(QString::number(made.size())));
        // Stopping between files means that the one in work was either finished or not begun, so
        // no temporary file may remain.
        QVERIFY(made.filter(u".tallyfold-tmp"_s).isEmpty());

        // The rerun goes without strace and therefore without the delays. It has to find the moved
        // chapters by the plan, as their sources are gone.
        const Outcome rerun = RunCli(args);
        QCOMPARE(rerun.exitCode, 0);
        // The number is padded to four digits, so 7 gives 0007.gkf and 40 gives 0040.gkf. The
        // chapters from before and after the stop are compared alike.
        for (int k = 1; k <= 40; ++k)
            QCOMPARE(ReadBytes(result_ + u"Book7/%1.gkf"_s.arg(k, 4, 10, QChar(u'0'))),
                     Pattern(k, 2000 + k));
        QVERIFY(!QFileInfo::exists(source_));
    }

    // Under nohup a closed terminal is no reason to stop.
    void aHangupUnderNohupIsIgnored()
    {
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        const QString nohup = QStandardPaths::findExecutable(u"nohup"_s);
        if (strace.isEmpty() || nohup.isEmpty())
            QSKIP("strace or nohup is not installed");
        QProcess process;
        // nohup sets SIGHUP to be ignored and then starts the program in its place, and that
        // setting is inherited. The program must leave it so and not install a handler of its own.
        SignalMidRun(process, strace, {u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_},
                     {nohup}, SIGHUP);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        // Forty and no more: all the chapters are there, and the plan was removed at a normal end.
        QCOMPARE(Entries(result_ + u"Book7"_s).size(), 40);
    }

    void unreadableSourceForAnOrdinaryUser()
    {
        // Root can read the file in spite of its permissions, so the refusal can be seen only from
        // another user, which takes root to become.
        if (::geteuid() != 0 || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("needs root and setpriv to act as an ordinary user");
        MakeSources(2);
        // Write permission for the owner alone: the other user cannot open the chapter to read it
        // but can still ask for its size.
        QFile::setPermissions(source_ + u"Глава 2.mp3"_s, QFile::WriteOwner);
        // The other user needs a way through the temporary folder and the right to make files in
        // the result folder. 0x7777 in Qt's flags is read, write and enter for everyone.
        QFile::setPermissions(dir_->path(), QFile::Permissions(0x7777));
        QFile::setPermissions(source_, QFile::Permissions(0x7777));
        QFile::setPermissions(result_, QFile::Permissions(0x7777));
        const QStringList prefix{u"setpriv"_s, u"--reuid=65534"_s, u"--regid=65534"_s,
                                 u"--clear-groups"_s};
        const Outcome run = RunCli({u"--result"_s, result_, u"--name"_s, u"Book7"_s, source_},
                                   QStringLiteral(TALLYFOLD_CLI_PATH), prefix);
        // It can be measured, so the run goes on and names it as not copied.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.contains(u"tallyfold-cli: Сохранено 1 из 2 gkf-файлов.\n"
                             u"tallyfold-cli: Не удалось обработать: Глава 2.mp3 (нет доступа)."_s),
            qPrintable(run.err));
        // The plan stays beside the chapter that was saved, so the same command can finish the
        // book once the other file can be read.
        QCOMPARE(Entries(result_ + u"Book7"_s), (QStringList{u".tallyfold-plan"_s, u"0001.gkf"_s}));
    }
};

TALLYFOLD_TEST(CliRunTest)
#include "tst_CliRun.moc"
