// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScratchMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tallyfold::test {

namespace {

// Lends a test the drive named by an environment variable in place of a mount of its own. The
// drive is emptied both before and after the test, so files left by a run that broke off do not
// reach the next; without the variable or its folder nothing is touched.
void Empty(const QString& drive)
{
    QDir root(drive);
    for (const QString& name :
         root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = root.filePath(name);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

} // namespace

ScratchMount::ScratchMount(const QByteArray& size)
    : path_(qEnvironmentVariable("TALLYFOLD_TEST_DRIVE_" + size.toUpper()))
{
    mounted_ = !path_.isEmpty() && QDir(path_).exists();
    if (mounted_)
        Empty(path_);
}

bool ScratchMount::MakeReadOnly()
{
    return false; // the test drive is wine's folder, writable to the user
}

ScratchMount::~ScratchMount()
{
    if (mounted_)
        Empty(path_);
}

} // namespace tallyfold::test
