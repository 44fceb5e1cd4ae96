// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/ProfileFile.h"

#include "services/platform/QFileErrno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <cerrno>
#include <optional>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// One line of the file as bytes, its line end kept apart so that untouched
// lines are written back exactly.
struct Line
{
    QByteArray text;
    QByteArray end;
};

QList<Line> SplitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            lines.append({bytes.mid(start), {}});
            break;
        }
        qsizetype textEnd = lf;
        if (textEnd > start && bytes.at(textEnd - 1) == '\r')
            --textEnd;
        lines.append({bytes.mid(start, textEnd - start), bytes.mid(textEnd, lf + 1 - textEnd)});
        start = lf + 1;
    }
    return lines;
}

// The name of a "[section]" line, or nullopt for any other line.
std::optional<QString> SectionName(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return std::nullopt;
    return QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2)).trimmed();
}

// The key of a "key=value" line, or nullopt.
std::optional<QString> KeyName(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return QString::fromUtf8(line.left(eq)).trimmed();
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// A file saved by Notepad starts with a byte order mark; it is no part of
// the first line, and it is written back as it was.
QByteArray WithoutBom(QByteArray bytes, bool* hadBom = nullptr)
{
    const bool bom = bytes.startsWith(kUtf8Bom);
    if (bom)
        bytes.remove(0, 3);
    if (hadBom)
        *hadBom = bom;
    return bytes;
}

struct Found
{
    qsizetype sectionLine = -1; // index of the [section] line
    qsizetype lastLine = -1;    // last non-blank line of the section
    qsizetype keyLine = -1;
};

Found Locate(const QList<Line>& lines, const QString& section, const QString& key)
{
    Found found;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            if (inSection)
                break;
            inSection = SameName(*name, section);
            if (inSection)
                found.sectionLine = found.lastLine = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!lines[i].text.trimmed().isEmpty())
            found.lastLine = i;
        if (found.keyLine < 0) {
            if (const auto name = KeyName(lines[i].text); name && SameName(*name, key))
                found.keyLine = i;
        }
    }
    return found;
}

} // namespace

Result<QByteArray> ReadProfileBytes(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Result<QByteArray>::Failure(in.exists() ? QFileErrno(in) : ENOENT);
    return in.readAll();
}

Result<QString> ProfileValue(const QByteArray& bytes, const QString& section, const QString& key)
{
    const QList<Line> lines = SplitLines(WithoutBom(bytes));
    const Found found = Locate(lines, section, key);
    if (found.keyLine < 0)
        return Result<QString>::Failure(ENOENT);
    const QByteArray& line = lines[found.keyLine].text;
    return QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
}

Result<QString> ReadProfileString(const QString& file, const QString& section, const QString& key)
{
    const Result<QByteArray> bytes = ReadProfileBytes(file);
    if (!bytes.ok())
        return Result<QString>::Failure(bytes.error);
    return ProfileValue(bytes.value, section, key);
}

OpResult WriteProfileString(const QString& file, const QString& section, const QString& key,
                            const QString& value)
{
    if (value.contains(u'\r') || value.contains(u'\n'))
        return {EINVAL};

    QByteArray bytes;
    bool bom = false;
    if (QFile in(file); in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return {QFileErrno(in)};
        bytes = WithoutBom(in.readAll(), &bom);
    }
    QList<Line> lines = SplitLines(bytes);
    const QByteArray newLine = "\r\n";
    const Line keyLine{key.toUtf8() + '=' + value.toUtf8(), newLine};

    const Found found = Locate(lines, section, key);
    if (found.keyLine >= 0) {
        Line& line = lines[found.keyLine];
        line.text = line.text.left(line.text.indexOf('=') + 1) + value.toUtf8();
    } else {
        // A last line without its line end would run into the new one.
        if (!lines.isEmpty() && lines.last().end.isEmpty())
            lines.last().end = newLine;
        qsizetype insertAt = found.lastLine + 1;
        if (found.sectionLine < 0) {
            lines.append({'[' + section.toUtf8() + ']', newLine});
            insertAt = lines.size();
        }
        lines.insert(insertAt, keyLine);
    }

    QByteArray out = bom ? QByteArray(kUtf8Bom) : QByteArray();
    for (const Line& line : lines)
        out += line.text + line.end;

    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile save(file);
    if (save.open(QIODevice::WriteOnly)) {
        save.write(out);
        return {save.commit() ? 0 : QFileErrno(save)};
    }
    // The folder refuses new files (read-only, immutable, a locked share), so
    // there is no replacing the file; a writable one is rewritten in place
    // rather than losing the setting.
    QFile direct(file);
    if (!direct.exists())
        return {QFileErrno(save)};
    if (!direct.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        direct.write(out) != out.size() || !direct.flush())
        return {QFileErrno(direct)};
    return {};
}

} // namespace tallyfold
