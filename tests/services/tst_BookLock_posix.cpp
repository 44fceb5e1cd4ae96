// SPDX-License-Identifier: GPL-3.0-or-later
// The book lock on POSIX: a folder and a file of the user's alone, whatever
// a stranger put in their place, one lock per book however it is spelt, and
// nothing left behind.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/platform/BookLock.h"
#include "services/platform/FailureReason.h"
#include "services/platform/PosixCalls.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Takes book locks through BookLock::Take in a temporary tree built anew for each row, with the
// fallback lock folder redirected into that tree. Fixtures put foreign or unsuitable entries in
// the lock's way, a fault hook makes single system calls fail or lets another run's work slip in
// between them, and the holder program takes locks from other processes. A lock lasts as long as
// its LockTaken object, so tests that need it held keep that object in a variable, while a Take
// inside a comparison lets go at the end of the statement. Folder listings afterwards show what
// was made or left over.
constexpr uid_t kNobody = 65534;

// What a row puts where the lock folder or the lock file should be.
enum class Stranger
{
    ForeignFolder,
    LinkAsFolder,
    ForeignLinkAsFolder,
    DanglingLinkAsFolder,
    SharedFolder,
    FileAsFolder,
    LinkAsFile,
    FifoAsFile,
    ForeignFile,
    FolderAsFile,
};

// One string for both outcomes, so a lock taken by mistake shows up in a failed comparison as
// "taken" against the expected reason.
QString Reason(const LockTaken& taken)
{
    return taken.ok() ? u"taken"_s : FailureReason(taken.error, taken.owner);
}

// The array returned is a temporary: its constData() is good only until the end of the full
// expression, which covers a system call made in the same statement.
QByteArray Bytes(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

class BookLockTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> scratch_;
    std::unique_ptr<LockFolderIn> lockFolderIn_;

    QString Root() const { return scratch_->path() + u'/'; }
    // The temporary folder the lock folder falls back to; open to all, as /tmp is.
    QString Tmp() const { return Root() + u"tmp/"_s; }
    // No separator at the end, unlike what LockFolder() returns. With one, lstat and lchown would
    // follow a link standing here instead of acting on the link itself.
    QString OwnLockFolder() const { return Tmp() + u"tallyfold-"_s + QString::number(::geteuid()); }
    // init makes res but not Book7, so most locks here are taken for a book whose folder does not
    // exist yet.
    QString Book() const { return Root() + u"res/Book7"_s; }
    QString LockFile() const { return OwnLockFolder() + u'/' + BookLockName(Book()); }
    // Where the planted links lead. It starts empty, so an entry found here later was made through
    // a link.
    QString Victim() const { return Root() + u"victim/"_s; }

    // mkpath is subject to the umask, so chmod sets the exact mode afterwards. A failed check
    // returns only from this helper: the test is marked failed, but its caller runs on.
    static void MakeFolder(const QString& path, mode_t mode)
    {
        QVERIFY(QDir().mkpath(path));
        QCOMPARE(::chmod(Bytes(path).constData(), mode), 0);
    }

    static void Link(const QString& target, const QString& link)
    {
        QCOMPARE(::symlink(Bytes(target).constData(), Bytes(link).constData()), 0);
    }

    // Works in two stages. Strangers in place of the folder are put there and return from the
    // first switch; the others fall out of it, get a proper folder of mode 0700 and are then put
    // at the lock file's name inside.
    void Put(Stranger stranger)
    {
        switch (stranger) {
        case Stranger::ForeignFolder:
            MakeFolder(OwnLockFolder(), 0700);
            QCOMPARE(::chown(Bytes(OwnLockFolder()).constData(), kNobody, kNobody), 0);
            return;
        case Stranger::LinkAsFolder:
            return Link(Victim(), OwnLockFolder());
        case Stranger::ForeignLinkAsFolder:
            Link(Victim(), OwnLockFolder());
            // lchown changes the owner of the link itself; chown would give away the victim folder
            // instead.
            QCOMPARE(::lchown(Bytes(OwnLockFolder()).constData(), kNobody, kNobody), 0);
            return;
        case Stranger::DanglingLinkAsFolder:
            return Link(Victim() + u"made"_s, OwnLockFolder());
        case Stranger::SharedFolder:
            return MakeFolder(OwnLockFolder(), 0755);
        case Stranger::FileAsFolder:
            return WriteBytes(OwnLockFolder(), "not a folder");
        default:
            break;
        }
        MakeFolder(OwnLockFolder(), 0700);
        switch (stranger) {
        case Stranger::LinkAsFile:
            // The target does not exist. An open with O_CREAT that followed the link would make
            // victim/made, which the test would then find.
            return Link(Victim() + u"made"_s, LockFile());
        case Stranger::FifoAsFile:
            // Opening a FIFO for reading or writing alone waits for the other end unless
            // O_NONBLOCK is given, so a careless open would hang here rather than fail.
            QCOMPARE(::mkfifo(Bytes(LockFile()).constData(), 0600), 0);
            return;
        case Stranger::ForeignFile:
            WriteBytes(LockFile(), {});
            QCOMPARE(::chown(Bytes(LockFile()).constData(), kNobody, kNobody), 0);
            return;
        case Stranger::FolderAsFile:
            return MakeFolder(LockFile(), 0700);
        default:
            return;
        }
    }

    // Runs the holder program, as another user when prefix says so.
    static QStringList HolderArguments(const QStringList& prefix, const QStringList& args)
    {
        // The first element of prefix is the program, which the caller starts itself; the rest
        // goes before the holder's path. With setpriv this gives its options, then the holder,
        // then "hold" and the book.
        return prefix.mid(1) + QStringList{QStringLiteral(TALLYFOLD_LOCK_HOLDER_PATH)} + args;
    }

private slots:
    void init()
    {
        scratch_ = std::make_unique<QTemporaryDir>();
        QVERIFY(scratch_->isValid());
        // Another user must reach the fixture to take a lock in it.
        QCOMPARE(::chmod(Bytes(scratch_->path()).constData(), 0755), 0);
        MakeFolder(Tmp(), 01777);
        MakeFolder(Root() + u"res"_s, 0755);
        MakeFolder(Victim(), 0700);
        lockFolderIn_ = std::make_unique<LockFolderIn>(Tmp());
    }

    void cleanup()
    {
        // A failed check leaves a test early with its hook still set, and the hooks capture locals
        // of that test by reference. Clearing it here keeps a later call from reaching variables
        // that are gone.
        posix::SetFaultHook({});
        lockFolderIn_.reset();
        scratch_.reset();
    }

    void aStrangerInTheWayIsRefusedWithItsReason_data()
    {
        QTest::addColumn<Stranger>("stranger");
        // True for just the rows whose stranger is given to kNobody, since only root may give
        // files away.
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<QString>("reason");
        // The reason names the owner, so the system must know uid 65534 as nobody.
        QTest::newRow("another user's folder")
            << Stranger::ForeignFolder << true
            << u"папка блокировок принадлежит пользователю nobody"_s;
        QTest::newRow("a link in place of the folder")
            << Stranger::LinkAsFolder << false << u"на этом месте ссылка"_s;
        // The same link as in the row before except for its owner, and the owner is what gets
        // reported.
        QTest::newRow("another user's link in place of the folder")
            << Stranger::ForeignLinkAsFolder << true
            << u"папка блокировок принадлежит пользователю nobody"_s;
        QTest::newRow("a dangling link in place of the folder")
            << Stranger::DanglingLinkAsFolder << false << u"на этом месте ссылка"_s;
        QTest::newRow("a folder of mode 0755")
            << Stranger::SharedFolder << false
            << u"папка блокировок доступна другим пользователям"_s;
        QTest::newRow("a file in place of the folder")
            << Stranger::FileAsFolder << false << u"не папка"_s;
        QTest::newRow("a dangling link at the lock file's name")
            << Stranger::LinkAsFile << false << u"на этом месте ссылка"_s;
        QTest::newRow("a FIFO at the lock file's name")
            << Stranger::FifoAsFile << false << u"на этом месте не обычный файл"_s;
        QTest::newRow("another user's file at the lock file's name")
            << Stranger::ForeignFile << true
            << u"файл блокировки принадлежит пользователю nobody"_s;
        QTest::newRow("a folder at the lock file's name")
            << Stranger::FolderAsFile << false << u"на этом месте папка"_s;
    }

    void aStrangerInTheWayIsRefusedWithItsReason()
    {
        QFETCH(Stranger, stranger);
        QFETCH(bool, needsRoot);
        QFETCH(QString, reason);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs root to give a file to another user");
        Put(stranger);
        // Listed after the stranger is in place, so the stranger itself counts as present and only
        // a later change makes a difference.
        const QStringList before = Entries(Tmp()) + Entries(OwnLockFolder());
        QCOMPARE(Reason(BookLock::Take(Book())), reason);
        // Nothing made anywhere, through a link or beside the stranger.
        QCOMPARE(Entries(Victim()), QStringList());
        QCOMPARE(Entries(Tmp()) + Entries(OwnLockFolder()), before);
    }

    // An unsuitable runtime folder is no refusal: the lock is still taken, but in the fallback
    // folder under Tmp(). Being of mode 0755, another user's or reached through a link is each
    // enough to pass it over.
    void theRuntimeFolderServesOnlyWhenPrivate_data()
    {
        QTest::addColumn<mode_t>("mode");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("used");
        QTest::newRow("ours, 0700") << mode_t(0700) << false << false << true;
        QTest::newRow("ours, 0755") << mode_t(0755) << false << false << false;
        QTest::newRow("another user's") << mode_t(0700) << true << false << false;
        QTest::newRow("a link to a folder of ours") << mode_t(0700) << false << true << false;
    }

    void theRuntimeFolderServesOnlyWhenPrivate()
    {
        QFETCH(mode_t, mode);
        QFETCH(bool, foreign);
        QFETCH(bool, throughLink);
        QFETCH(bool, used);
        if (foreign && ::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        const QString runtime = Root() + u"runtime"_s;
        MakeFolder(runtime, mode);
        if (foreign)
            QCOMPARE(::chown(Bytes(runtime).constData(), kNobody, kNobody), 0);
        if (throughLink)
            Link(runtime, Root() + u"runtime-link"_s);
        qputenv("XDG_RUNTIME_DIR", Bytes(throughLink ? Root() + u"runtime-link"_s : runtime));
        const LockTaken taken = BookLock::Take(Book());
        QVERIFY(taken.ok());
        const QString name = BookLockName(Book());
        // The lock file goes away with the lock, so taken must still be alive while the two
        // folders are listed. The file has to be in exactly one of them.
        QCOMPARE(Entries(runtime), used ? QStringList{name} : QStringList());
        QCOMPARE(Entries(OwnLockFolder()), used ? QStringList() : QStringList{name});
    }

    void aLockIsTheUsersAloneAndGoesWithItsRun()
    {
        {
            const LockTaken taken = BookLock::Take(Book());
            QVERIFY(taken.ok());
            QCOMPARE(LockFolder(), OwnLockFolder() + u'/');
            struct stat folder
            {
            };
            struct stat file
            {
            };
            QCOMPARE(::lstat(Bytes(OwnLockFolder()).constData(), &folder), 0);
            QCOMPARE(folder.st_mode & 07777, mode_t(0700));
            QCOMPARE(::lstat(Bytes(LockFile()).constData(), &file), 0);
            QVERIFY(S_ISREG(file.st_mode));
            QCOMPARE(file.st_mode & 0077, mode_t(0));
            // A flock belongs to the open file, not to the process, so a second Take is refused
            // even within this one process.
            QCOMPARE(BookLock::Take(Book()).error, EWOULDBLOCK);
        }
        // The block above ended the lock. Its file is removed with it, while the folder may stay.
        QCOMPARE(Entries(OwnLockFolder()), QStringList());
        QVERIFY(BookLock::Take(Book()).ok());
    }

    void everySpellingOfABookTakesOneLock_data()
    {
        // Relative to the fixture: a folder made first, a link to a folder,
        // and the other spelling of res/Book7.
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("a link to the result folder")
            << QString() << u"card"_s << u"res"_s << u"card/Book7"_s;
        // The same link again, now with the book folder present: the lock must not depend on
        // whether the folder has been made.
        QTest::newRow("a link to the result folder, the book folder made")
            << u"res/Book7"_s << u"card"_s << u"res"_s << u"card/Book7"_s;
        // deep leads to res/sub, so ".." climbs to res and the path means res/Book7. Shortening
        // the text first would drop "deep/.." and give Book7 beside res, which is another book.
        QTest::newRow("'..' after a link climbs from where it leads")
            << u"res/sub"_s << u"deep"_s << u"res/sub"_s << u"deep/../Book7"_s;
        QTest::newRow("/proc/self/root")
            << QString() << QString() << QString() << u"/proc/self/root"_s;
        // Case is ignored even where the file system tells Book7 and BOOK7 apart, so two such
        // books cannot be run at once there.
        QTest::newRow("another letter case")
            << QString() << QString() << QString() << u"res/BOOK7"_s;
        QTest::newRow("a trailing separator")
            << QString() << QString() << QString() << u"res/Book7/"_s;
    }

    void everySpellingOfABookTakesOneLock()
    {
        QFETCH(QString, made);
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, spelling);
        if (!made.isEmpty())
            QVERIFY(QDir().mkpath(Root() + made));
        if (!link.isEmpty())
            Link(Root() + target, Root() + link);
        // A spelling that begins with a slash is a prefix for the whole path of the book; the
        // others are relative to the fixture.
        const QString other = spelling.startsWith(u'/') ? spelling + Book() : Root() + spelling;
        const LockTaken held = BookLock::Take(Book());
        QVERIFY(held.ok());
        QCOMPARE(BookLock::Take(other).error, EWOULDBLOCK);
    }

    // Each of the other two shares one part with the held book: Book8 has the same parent folder,
    // the second Book7 the same last name. Both parts must therefore count in the name of the
    // lock.
    void twoBooksNeverShareALock()
    {
        const LockTaken one = BookLock::Take(Book());
        QVERIFY(one.ok());
        QVERIFY(BookLock::Take(Root() + u"res/Book8"_s).ok());
        QVERIFY(BookLock::Take(Root() + u"Book7"_s).ok());
    }

    void aRunWhoseFileWasRemovedMeanwhileTakesTheNewOne()
    {
        // Another run ends between this one's open and its flock: it removes
        // the name of the file this run has open.
        const QByteArray lockFile = Bytes(LockFile());
        int flocks = 0;
        posix::SetFaultHook([&](posix::Call call) {
            // Only the first flock removes the name. The hook then returns 0, so the real call
            // goes on and locks a file that no longer has a name, which a run arriving later could
            // not see.
            if (call == posix::Call::Flock && ++flocks == 1)
                ::unlink(lockFile.constData());
            return 0;
        });
        const LockTaken taken = BookLock::Take(Book());
        posix::SetFaultHook({});
        QVERIFY(taken.ok());
        // The first flock got the removed file, the second the new one made at the same name.
        QCOMPARE(flocks, 2);
        QCOMPARE(Entries(OwnLockFolder()), QStringList{BookLockName(Book())});
        // Refused only if the lock held is on the file that now bears the name; a lock left on the
        // removed one would let this Take succeed.
        QCOMPARE(BookLock::Take(Book()).error, EWOULDBLOCK);
    }

    void aFailedCallIsTheReason_data()
    {
        QTest::addColumn<posix::Call>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("folderMissing");
        // The only row without a folder made beforehand, because the folder is made only when it
        // is missing.
        QTest::newRow("the folder cannot be made") << posix::Call::Mkdirat << EROFS << true;
        QTest::newRow("the file cannot be opened") << posix::Call::Openat << EACCES << false;
        QTest::newRow("the file cannot be asked") << posix::Call::Fstat << EIO << false;
        QTest::newRow("the file cannot be locked") << posix::Call::Flock << ENOLCK << false;
    }

    void aFailedCallIsTheReason()
    {
        QFETCH(posix::Call, call);
        QFETCH(int, error);
        QFETCH(bool, folderMissing);
        if (!folderMissing)
            MakeFolder(OwnLockFolder(), 0700);
        // Every call of the chosen kind fails with this error, and the others go through
        // untouched.
        posix::SetFaultHook([&](posix::Call made) { return made == call ? error : 0; });
        QCOMPARE(BookLock::Take(Book()).error, error);
        posix::SetFaultHook({});
        // mid cuts the path down to the bare folder name, for example "tallyfold-1000" for uid
        // 1000.
        QCOMPARE(Entries(Tmp()),
                 folderMissing ? QStringList() : QStringList{OwnLockFolder().mid(Tmp().size())});
        // With the hook gone the same book can be taken, so the failed attempt left no lock
        // behind.
        QVERIFY(BookLock::Take(Book()).ok());
    }

    void manyRunsTakingAndReleasingNeverHoldItTogether()
    {
        const QString markers = Root() + u"markers"_s;
        MakeFolder(markers, 0700);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 8; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QStringLiteral(TALLYFOLD_LOCK_HOLDER_PATH),
                               {u"race"_s, Book(), markers, u"400"_s});
        }
        QStringList said;
        // All eight are already running side by side; only the waiting is done one after another.
        // The holder exits with a code other than 0 when it finds a second holder or gets an
        // unexpected refusal.
        for (const auto& run : runs) {
            const bool finished = run->waitForFinished(120000);
            said << (finished && run->exitCode() == 0 ? QString() : u"failed: "_s) +
                        QString::fromUtf8(run->readAllStandardOutput()).trimmed();
        }
        QVERIFY2(!said.join(u'\n').contains(u"failed"_s), qPrintable(said.join(u'\n')));
        int held = 0;
        // Reads the number after the space, so "held 37" adds 37. A turn that finds the book
        // locked is skipped by the holder, so the sum depends on timing and only has to be above
        // 0, with 8 * 400 = 3200 as its ceiling.
        for (const QString& line : said)
            held += line.mid(line.indexOf(u' ') + 1).toInt();
        QVERIFY(held > 0);
        QCOMPARE(Entries(OwnLockFolder()), QStringList());
        QCOMPARE(Entries(markers), QStringList());
    }

    void anotherUsersRunsKeepToTheirOwnFolder()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(u"useradd"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("needs root, useradd and setpriv to run as a second user");
        const QString user = u"tflock"_s + QString::number(::getpid());
        QCOMPARE(QProcess::execute(u"useradd"_s, {u"--no-create-home"_s, u"--user-group"_s,
                                                  u"--shell"_s, u"/usr/sbin/nologin"_s, user}),
                 0);
        // Declared before the holder's QProcess and so run after its destructor, which ends the
        // process: userdel may refuse a user who still has one running. It also covers a check
        // that fails halfway.
        const auto removeUser = qScopeGuard([&] { QProcess::execute(u"userdel"_s, {user}); });
        const QStringList asUser{u"setpriv"_s, u"--reuid="_s + user, u"--regid="_s + user,
                                 u"--init-groups"_s};
        QProcess id;
        id.start(u"id"_s, {u"-u"_s, user});
        QVERIFY(id.waitForFinished());
        const QString uid = QString::fromLatin1(id.readAllStandardOutput()).trimmed();

        // Root's run holds the book; the other user's run of it takes a
        // lock of its own, in a folder of its own.
        std::optional<LockTaken> rootsRun = BookLock::Take(Book());
        QVERIFY(rootsRun->ok());
        QProcess theirs;
        theirs.start(asUser.first(), HolderArguments(asUser, {u"hold"_s, Book()}));
        // The holder writes its line after Take has returned, so once there is output its lock is
        // decided.
        QVERIFY(theirs.waitForReadyRead(60000));
        const QString theirFolder = Tmp() + u"tallyfold-"_s + uid;
        QCOMPARE(QString::fromUtf8(theirs.readLine()).trimmed(), u"taken "_s + theirFolder + u'/');
        struct stat folder
        {
        };
        QCOMPARE(::lstat(Bytes(theirFolder).constData(), &folder), 0);
        QCOMPARE(QString::number(folder.st_uid), uid);
        QCOMPARE(folder.st_mode & 07777, mode_t(0700));
        // Both locks have the same file name and are held at once. Only the folders keep them
        // apart, so a lock guards a book against runs of the same user.
        QCOMPARE(Entries(theirFolder), QStringList{BookLockName(Book())});
        QCOMPARE(Entries(OwnLockFolder()), QStringList{BookLockName(Book())});
        // The holder reads its input until it ends; closing the channel lets it return and release
        // the lock.
        theirs.closeWriteChannel();
        QVERIFY(theirs.waitForFinished(60000));
        QCOMPARE(theirs.exitCode(), 0);
        QCOMPARE(Entries(theirFolder), QStringList());
        QCOMPARE(Entries(OwnLockFolder()), QStringList{BookLockName(Book())});
        rootsRun.reset();

        // A folder of root's name that the other user made first is theirs.
        QCOMPARE(::rmdir(Bytes(OwnLockFolder()).constData()), 0);
        QCOMPARE(QProcess::execute(
                     asUser.first(),
                     asUser.mid(1) + QStringList{u"mkdir"_s, u"-m"_s, u"0700"_s, OwnLockFolder()}),
                 0);
        // The mode is 0700 as required and the caller is root, yet the owner alone is enough for a
        // refusal.
        QCOMPARE(Reason(BookLock::Take(Book())),
                 u"папка блокировок принадлежит пользователю "_s + user);
    }
};

TALLYFOLD_TEST(BookLockTest)
#include "tst_BookLock_posix.moc"
