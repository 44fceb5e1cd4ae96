// SPDX-License-Identifier: GPL-3.0-or-later
// A small filesystem of its own for a test: full disks and other volumes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tallyfold::test {

class ScratchMount
{
public:
    // A tmpfs of the given size ("4k", "64m"): mounted for the test here
    // (which needs root); on Windows the drive letter that
    // scripts/test-windows.sh maps to one, named by TALLYFOLD_TEST_DRIVE_<SIZE>
    // ("TALLYFOLD_TEST_DRIVE_4K"), emptied for the test. mounted() tells
    // whether there is one.
    explicit ScratchMount(const QByteArray& size);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    // Mounts it again read-only, where even root may not write; false where
    // that cannot be done.
    bool MakeReadOnly();
    // With its trailing separator.
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};

} // namespace tallyfold::test

// Skips the test when there is no scratch filesystem.
#define TALLYFOLD_REQUIRE_MOUNT(mount)                                                             \
    if (!(mount).mounted())                                                                        \
        QSKIP("no scratch filesystem here: mounting a tmpfs needs root, and on Windows "           \
              "scripts/test-windows.sh maps one to a drive letter");
