// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Playlist.h"

#include "core/BookNaming.h"
#include "services/names/CodePage.h"
#include "services/paths/PathForm.h"
#include "services/platform/WholeFiles.h"
#include "services/text/OpinSaving.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

bool Inside(const AppState& state)
{
    return state.Options.PlayInside == 1;
}

QString EntryPrefix(const AppState& state, const QString& bookName)
{
    return Inside(state) ? QString() : bookName + u'\\';
}

// The lines of the playlist at path; none when it cannot be read. Another's
// file at that name is read as no more than a playlist can be, never through
// a link.
QStringList PlaylistLines(const QString& path)
{
    const Result<QByteArray> bytes = ReadBoundedFile(path, qint64(64) << 20, Links::Refuse);
    if (!bytes.ok())
        return {};
    return DecodeCp1251(bytes.value).split(u"\r\n"_s);
}

} // namespace

QString PlaylistText(const AppState& state, const QString& bookName, const QStringList& targets)
{
    // The player reads entries with the Windows separator, whatever wrote them.
    const QString prefix = EntryPrefix(state, bookName);
    QString text = u"#EXTM3U"_s;
    text.reserve(text.size() + targets.size() * (2 + prefix.size() + 16));
    for (const QString& target : targets)
        text.append(u"\r\n").append(prefix).append(target);
    return text;
}

QString PlaylistPath(const AppState& state, const QString& bookName)
{
    const QString folder = Inside(state) ? JoinPath(state.ResultDir, bookName) : state.ResultDir;
    return JoinPath(folder, PlaylistName(bookName));
}

QString ReachedPlaylistPath(const AppState& state, const QString& bookName,
                            const RunFolders& folders)
{
    const QString name = PlaylistName(bookName);
    return Inside(state) ? folders.InBook(name) : folders.InResult(name);
}

QString PlaylistOwner(const AppState& state, const QString& bookName)
{
    if (Inside(state))
        return {};
    for (const QString& line : PlaylistLines(PlaylistPath(state, bookName))) {
        if (const qsizetype separator = line.indexOf(u'\\');
            !line.startsWith(u'#') && separator > 0)
            return line.left(separator);
    }
    return {};
}

std::optional<QStringList> PlaylistTargets(const AppState& state, const QString& bookName,
                                           const QString& path)
{
    QStringList lines = PlaylistLines(path);
    // Ours ends with CR LF; a final empty line is no entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first() != u"#EXTM3U"_s)
        return std::nullopt;
    const QString prefix = EntryPrefix(state, bookName);
    QStringList targets;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.startsWith(prefix))
            return std::nullopt;
        targets.append(line.mid(prefix.size()));
    }
    return targets;
}

OpResult WritePlaylist(const AppState& state, const QString& bookName, const QStringList& targets,
                       const RunFolders& folders)
{
    const OpResult there = Inside(state) ? folders.CheckBook() : folders.CheckResult();
    if (!there.ok())
        return there;
    // On the card before the plan goes and the run says it is done.
    return WriteTextFile(ReachedPlaylistPath(state, bookName, folders),
                         PlaylistText(state, bookName, targets), Durability::Synced);
}

} // namespace tallyfold
