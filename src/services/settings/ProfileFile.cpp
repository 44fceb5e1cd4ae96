// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/ProfileFile.h"

#include "services/names/CodePage.h"
#include "services/names/FileNames.h"
#include "services/platform/WholeFiles.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <algorithm>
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

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

enum class Encoding
{
    Utf8,
    Ansi
};

// A profile file's bytes as read: its byte order mark (Notepad's UTF-8 files
// start with one; it is no part of the first line and is written back as it
// was) and the encoding its text is in.
struct ProfileBytes
{
    QByteArray body;
    bool bom = false;
    Encoding encoding = Encoding::Utf8;
};

bool HasNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

// A file without a mark is UTF-8 when its text can only be UTF-8; plain ASCII
// is taken as ANSI, which is what this program's new files are on Windows.
ProfileBytes Classify(QByteArray bytes)
{
    ProfileBytes file;
    file.bom = bytes.startsWith(kUtf8Bom);
    if (file.bom)
        bytes.remove(0, 3);
    if (AnsiProfiles() && !file.bom && !(HasNonAscii(bytes) && QByteArrayView(bytes).isValidUtf8()))
        file.encoding = Encoding::Ansi;
    file.body = std::move(bytes);
    return file;
}

// UTF-8 text as file names are: bytes that are not UTF-8 (a folder named in
// CP1251 on Linux) are kept, so that the folder written is the one read.
QString Decode(Encoding encoding, const QByteArray& bytes)
{
    return encoding == Encoding::Ansi ? DecodeCp1251(bytes) : FileNameFromBytes(bytes);
}

QByteArray Encode(Encoding encoding, const QString& text)
{
    return encoding == Encoding::Ansi ? EncodeCp1251(text) : FileNameToBytes(text);
}

// The name of a "[section]" line, or nullopt for any other line. What follows
// the closing bracket (a comment, say) is no part of the name.
std::optional<QString> SectionName(const QByteArray& line, Encoding encoding)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype close = trimmed.indexOf(']');
    if (!trimmed.startsWith('[') || close < 0)
        return std::nullopt;
    return Decode(encoding, trimmed.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line, or nullopt.
std::optional<QString> KeyName(const QByteArray& line, Encoding encoding)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return Decode(encoding, line.left(eq)).trimmed();
}

// A value in matching double quotes reads without them.
QString Unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Found
{
    qsizetype sectionLine = -1; // index of the [section] line
    qsizetype lastLine = -1;    // last non-blank line of the section
    qsizetype keyLine = -1;
};

Found Locate(const QList<Line>& lines, Encoding encoding, const QString& section,
             const QString& key)
{
    Found found;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text, encoding)) {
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
            if (const auto name = KeyName(lines[i].text, encoding); name && SameName(*name, key))
                found.keyLine = i;
        }
    }
    return found;
}

// The file's bytes with key in section set to value, as WriteProfileString
// describes.
QByteArray WithValue(const QByteArray& bytes, const QString& section, const QString& key,
                     const QString& value)
{
    ProfileBytes profile = Classify(bytes);
    QList<Line> lines = SplitLines(profile.body);
    const bool fitsAnsi = FirstCharOutsideCp1251(section + key + value).isEmpty();
    if (AnsiProfiles() && bytes.isEmpty()) {
        // A new file as the platform's own calls make it, unless that would
        // lose a character.
        profile.encoding = fitsAnsi ? Encoding::Ansi : Encoding::Utf8;
        profile.bom = !fitsAnsi;
    } else if (profile.encoding == Encoding::Ansi && !fitsAnsi) {
        // In CP1251 the value would lose characters to '?': the whole file
        // becomes UTF-8, marked as such.
        for (Line& line : lines)
            line.text = Decode(Encoding::Ansi, line.text).toUtf8();
        profile.encoding = Encoding::Utf8;
        profile.bom = true;
    }
    const Encoding encoding = profile.encoding;
    const QByteArray newLine = "\r\n";
    const Line keyLine{Encode(encoding, key) + '=' + Encode(encoding, value), newLine};

    const Found found = Locate(lines, encoding, section, key);
    if (found.keyLine >= 0) {
        Line& line = lines[found.keyLine];
        line.text = line.text.left(line.text.indexOf('=') + 1) + Encode(encoding, value);
    } else {
        // A last line without its line end would run into the new one.
        if (!lines.isEmpty() && lines.last().end.isEmpty())
            lines.last().end = newLine;
        qsizetype insertAt = found.lastLine + 1;
        if (found.sectionLine < 0) {
            lines.append({'[' + Encode(encoding, section) + ']', newLine});
            insertAt = lines.size();
        }
        lines.insert(insertAt, keyLine);
    }

    QByteArray out = profile.bom ? QByteArray(kUtf8Bom) : QByteArray();
    for (const Line& line : lines)
        out += line.text + line.end;
    return out;
}

// The file a link at path's name leads to, through every link: a write
// replaces that file and leaves the link, as an editor's save does.
QString LinkTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// What a folder that takes no new names says (read-only, immutable, a
// locked share): there is no replacing a file there.
bool RefusesNewNames(int error)
{
    return error == EACCES || error == EPERM;
}

// Makes bytes the file's content: replaced atomically with its access rights
// kept where it may be, else, in a folder that takes no new names, rewritten
// in place rather than losing the setting.
OpResult StoreProfile(const QString& file, const QByteArray& bytes)
{
    const QString target = LinkTarget(file);
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (const OpResult writable = MayRewrite(target); !writable.ok())
        return writable;
    const OpResult replaced = WriteFileReplacing(target, bytes, Durability::Synced, Rights::Kept);
    if (replaced.ok() || !RefusesNewNames(replaced.error))
        return replaced;
    const OpResult inPlace = RewriteInPlace(target, bytes);
    return inPlace.error == ENOENT ? replaced : inPlace;
}

} // namespace

Result<QByteArray> ReadProfileBytes(const QString& file)
{
    // A link to the real file is a user's own arrangement, and is followed.
    return ReadBoundedFile(file, kProfileLimit, Links::Follow);
}

Result<QString> ProfileValue(const QByteArray& bytes, const QString& section, const QString& key)
{
    const ProfileBytes file = Classify(bytes);
    const QList<Line> lines = SplitLines(file.body);
    const Found found = Locate(lines, file.encoding, section, key);
    if (found.keyLine < 0)
        return Result<QString>::Failure(ENOENT);
    const QByteArray& line = lines[found.keyLine].text;
    return Unquoted(Decode(file.encoding, line.mid(line.indexOf('=') + 1)).trimmed());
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

    const Result<QByteArray> read = ReadProfileBytes(file);
    if (!read.ok() && read.error != ENOENT)
        return {read.error};
    // Empty for a file not there yet.
    return StoreProfile(file, WithValue(read.value, section, key, value));
}

} // namespace tallyfold
