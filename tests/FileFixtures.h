// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers that make and read the files a test needs.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <utility>

namespace tallyfold::test {

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Bytes that differ from file to file, so a swapped copy is caught.
inline QByteArray Pattern(int seed, qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7) & 0xFF);
    return bytes;
}

// A file whose name is given as raw bytes (not UTF-8, as from a Windows archive).
inline void WriteRawNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const std::filesystem::path path =
        std::filesystem::path(QFile::encodeName(folder).toStdString()) / name.toStdString();
    std::ofstream stream(path, std::ios::binary);
    QVERIFY(stream.is_open());
    stream.write(bytes.constData(), std::streamsize(bytes.size()));
}

// Removes a tree whatever its names' bytes; QDir loses names that are not UTF-8.
inline void RemoveTree(const QString& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
}

// A folder whose name is raw bytes (CP1251, say), made at once and removed
// with all it holds at the end: QTemporaryDir cannot remove a name that is not
// UTF-8, and it would stay.
struct RawNamedFolder
{
    explicit RawNamedFolder(QByteArray bytes) : path(std::move(bytes))
    {
        made = std::filesystem::create_directory(path.toStdString());
    }
    ~RawNamedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path.toStdString(), ignored);
    }
    RawNamedFolder(const RawNamedFolder&) = delete;
    RawNamedFolder& operator=(const RawNamedFolder&) = delete;

    QByteArray path;
    bool made = false;
};

// The names in folder, hidden ones included, sorted.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// While it lives, the temporary folder is folder and there is no session's
// run-time folder: the book lock then lives in folder, as for root without a
// session.
class LockFolderIn
{
public:
    explicit LockFolderIn(const QString& folder)
        : tmp_(qgetenv("TMPDIR")), runtime_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
        qunsetenv("XDG_RUNTIME_DIR");
    }
    LockFolderIn(const LockFolderIn&) = delete;
    LockFolderIn& operator=(const LockFolderIn&) = delete;
    ~LockFolderIn()
    {
        Restore("TMPDIR", tmp_);
        Restore("XDG_RUNTIME_DIR", runtime_);
    }

private:
    static void Restore(const char* name, const QByteArray& value)
    {
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    }

    QByteArray tmp_;
    QByteArray runtime_;
};

} // namespace tallyfold::test
