// SPDX-License-Identifier: GPL-3.0-or-later
// The book lock on Windows: one run of a book at a time, and its file gone
// when the run ends, even while another run has it open.
#include "FileFixtures.h"
#include "TestMain.h"
#include "services/paths/PathForm.h"
#include "services/platform/BookLock.h"
#include "services/platform/WidePath.h"
#include "services/platform/WinFile_win.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>
#include <windows.h>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

class WindowsBookLockTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString Book() const { return JoinPath(ProgramPath(dir_.path()), u"Book7"_s); }
    bool LockFileThere() const { return QFileInfo::exists(BookLockPath(Book())); }

private slots:
    void aLockIsOneRunsAndGoesWithIt()
    {
        {
            const LockTaken taken = BookLock::Take(Book());
            QVERIFY(taken.ok());
            QVERIFY(LockFileThere());
            QCOMPARE(BookLock::Take(Book()).error, EWOULDBLOCK);
            QVERIFY(BookLock::Take(JoinPath(ProgramPath(dir_.path()), u"Book8"_s)).ok());
        }
        QVERIFY(!LockFileThere());
        const LockTaken again = BookLock::Take(Book());
        QVERIFY(again.ok());
        QCOMPARE(BookLock::Take(Book()).error, EWOULDBLOCK);
    }

    void aRunThatOpenedTheFileBeforeItWentHoldsANamedOne()
    {
        // Another run has the lock file open, its lock not yet tried, when
        // the holder ends; then it gives up and closes it.
        std::optional<LockTaken> first = BookLock::Take(Book());
        QVERIFY(first->ok());
        std::optional<win32::Handle> opened(
            std::in_place, ::CreateFileW(WidePath(BookLockPath(Book())).c_str(),
                                         GENERIC_READ | GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        QVERIFY(opened->valid());
        first.reset();

        // Windows takes the name away at once, and the next run makes a new
        // file; wine keeps it until the last handle closes, and the next run
        // holds that one, its name kept while it is held.
        std::optional<LockTaken> second = BookLock::Take(Book());
        QVERIFY(second->ok());
        opened.reset();
        QVERIFY(LockFileThere());
        QCOMPARE(BookLock::Take(Book()).error, EWOULDBLOCK);
        second.reset();
        QVERIFY(!LockFileThere());
    }

    void manyRunsTakingAndReleasingNeverHoldItTogether()
    {
        const QString lockFile = BookLockPath(Book());
        std::atomic<int> holders{0};
        std::atomic<int> held{0};
        std::atomic<int> together{0};
        std::atomic<int> unnamed{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> runs;
        for (int i = 0; i < 8; ++i)
            runs.emplace_back([&] {
                for (int k = 0; k < 200; ++k) {
                    const LockTaken taken = BookLock::Take(Book());
                    if (!taken.ok()) {
                        failed += taken.error == EWOULDBLOCK ? 0 : 1;
                        continue;
                    }
                    ++held;
                    together += ++holders == 1 ? 0 : 1;
                    unnamed += QFileInfo::exists(lockFile) ? 0 : 1;
                    --holders;
                }
            });
        for (std::thread& run : runs)
            run.join();
        QVERIFY(held > 0);
        QCOMPARE(together.load(), 0);
        QCOMPARE(unnamed.load(), 0);
        QCOMPARE(failed.load(), 0);
        QVERIFY(!LockFileThere());
    }
};

TALLYFOLD_TEST(WindowsBookLockTest)
#include "tst_BookLock_win.moc"
