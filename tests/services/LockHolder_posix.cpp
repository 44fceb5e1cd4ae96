// SPDX-License-Identifier: GPL-3.0-or-later
// tallyfold_lock_holder: book locks taken in processes of their own for the
// BookLock tests (another user's, or many at once).
//   hold BOOK                  takes the lock, says "taken FOLDER" or
//                              "refused REASON", holds it until stdin ends
//   race BOOK MARKERS COUNT    takes and releases it COUNT times; while held, a
//                              marker made O_EXCL stands in MARKERS, so a
//                              second holder at the same time is caught
#include "services/platform/BookLock.h"
#include "services/platform/FailureReason.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using namespace tallyfold;

namespace {

int Hold(const QString& book)
{
    const LockTaken taken = BookLock::Take(book);
    if (taken.ok())
        std::printf("taken %s\n", qPrintable(LockFolder()));
    else
        std::printf("refused %s\n", qPrintable(FailureReason(taken.error, taken.owner)));
    std::fflush(stdout);
    char line[64];
    while (::read(STDIN_FILENO, line, sizeof line) > 0) {
    }
    return 0;
}

int Race(const QString& book, const QByteArray& markers, int count)
{
    const QByteArray shared = markers + "/held";
    int held = 0;
    for (int turn = 0; turn < count; ++turn) {
        LockTaken taken = BookLock::Take(book);
        if (!taken.ok()) {
            if (taken.error == EWOULDBLOCK)
                continue;
            std::printf("refused %s\n", qPrintable(FailureReason(taken.error, taken.owner)));
            return 3;
        }
        ++held;
        const int fd = ::open(shared.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0) {
            std::printf("two held the lock at once\n");
            return 2;
        }
        ::close(fd);
        sched_yield(); // room for another taker while this one holds it
        ::unlink(shared.constData());
    }
    std::printf("held %d\n", held);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command == "hold" && argc == 3)
        return Hold(QString::fromLocal8Bit(argv[2]));
    if (command == "race" && argc == 5)
        return Race(QString::fromLocal8Bit(argv[2]), argv[3], QByteArray(argv[4]).toInt());
    std::fprintf(stderr, "usage: %s hold BOOK | race BOOK MARKERS COUNT\n", argv[0]);
    return 64;
}
