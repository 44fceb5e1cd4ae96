// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/text/OpinSaving.h"

#include "services/names/CodePage.h"
#include "services/platform/QFileErrno.h"
#include "services/platform/WholeFiles.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tallyfold {

Result<QString> ReadTextFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.fileName().startsWith(u'.'))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QString>::Failure(QFileErrno(file));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so error() is what tells a cut read from a
    // whole one.
    if (file.error() != QFileDevice::NoError)
        return Result<QString>::Failure(QFileErrno(file));

    const QString text = DecodeTextFile(bytes);
    QString result;
    result.reserve(text.size() + 2);
    qsizetype lineStart = 0;
    // "a\rb\r\nc" becomes "a\r\nb\r\nc\r\n": lineStart marks where the line not yet copied begins.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r')
            continue;
        result += QStringView(text).mid(lineStart, i - lineStart);
        result += u"\r\n"_s;
        // The LF of a CR LF pair is stepped over, else it would open the next line.
        if (i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        lineStart = i + 1;
    }
    // A last line without CR still gets its ending; after a final CR or CR LF lineStart equals the
    // size and nothing is added.
    if (lineStart < text.size())
        result += text.mid(lineStart) + u"\r\n"_s;
    return result;
}

OpResult WriteTextFile(const QString& path, const QString& text, Durability durability)
{
    return WriteFileReplacing(path, EncodeCp1251(text) + "\r\n", durability);
}

} // namespace tallyfold
