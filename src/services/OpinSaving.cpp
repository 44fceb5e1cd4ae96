// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/OpinSaving.h"

#include "services/CodePage.h"
#include "services/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

int ErrnoOf(const QFile& file)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return EACCES;
    case QFileDevice::ResourceError:
        return ENOSPC;
    default:
        // EIO stands in for a zero errno, so that the FileError never carries 0, which would read
        // as success.
        return errno != 0 ? errno : EIO;
    }
}

} // namespace

QString ReadTextFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.fileName().startsWith(u'.'))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(u"Cannot open"_s, path, ErrnoOf(file));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(u"Cannot read"_s, path, ErrnoOf(file));

    const QString text = DecodeTextFile(bytes);
    QString result;
    result.reserve(text.size() + 2);
    qsizetype lineStart = 0;
    // Only a CR ends a line here: "a", CR, LF, "b", CR, "c" becomes three lines, a, b and c, each
    // closed by CR LF.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r')
            continue;
        result += QStringView(text).mid(lineStart, i - lineStart);
        result += u"\r\n"_s;
        // Skips the LF of a CR LF pair, which would otherwise open the next line.
        if (i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        lineStart = i + 1;
    }
    // Closes an unterminated last line; text that ends in a line break leaves lineStart at the
    // size, so no empty line is added.
    if (lineStart < text.size())
        result += text.mid(lineStart) + u"\r\n"_s;
    return result;
}

void WriteTextFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(u"Cannot create"_s, path, ErrnoOf(file));
    const QByteArray bytes = EncodeCp1251(text) + "\r\n";
    // QFile buffers what it is given, so a full count from write proves little until flush has
    // passed the bytes to the system.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileError(u"Cannot write"_s, path, ErrnoOf(file));
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw FileError(u"Cannot write"_s, path, ErrnoOf(file));
}

} // namespace tallyfold
