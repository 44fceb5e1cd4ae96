// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/CardOrder.h"

#include "core/BookNaming.h"
#include "core/PlanCheck.h"
#include "services/paths/FuncDelSlesh.h"
#include "services/paths/PathForm.h"
#include "services/platform/FailureReason.h"
#include "services/platform/FileIdentity.h"
#include "services/platform/Folders.h"
#include "services/platform/HeldFolder.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <map>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// Whether the listing holds names in that order (other entries aside).
bool InOrder(const QStringList& listed, const QStringList& names)
{
    const QSet<QString> wanted(names.begin(), names.end());
    QStringList found;
    for (const QString& name : listed) {
        if (wanted.contains(name))
            found.append(name);
    }
    return found == names;
}

// Renames names[0 … count) from one folder into the other, in order; the
// index of the first that failed and why, or count.
std::pair<qsizetype, int> RenameAll(const QStringList& names, qsizetype count,
                                    const std::function<QString(const QString&)>& from,
                                    const std::function<QString(const QString&)>& to)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (const OpResult renamed = RenameEntry(from(names[i]), to(names[i])); !renamed.ok())
            return {i, renamed.error};
    }
    return {count, 0};
}

} // namespace

QString OrderFolderName(const QString& bookName)
{
    // One name for every spelling of the book a letter-case-blind card takes
    // as one folder, and short enough beside any book name.
    const QByteArray key =
        QCryptographicHash::hash(bookName.toCaseFolded().toUtf8(), QCryptographicHash::Sha256);
    return u".tallyfold-order-"_s + QString::fromLatin1(key.toHex().left(16));
}

LaidOut LayOutBook(const RunFolders& folders, const QString& bookFolder, const QString& bookName,
                   const QStringList& names, const OrderProbe& probe)
{
    const EntryOrder order = probe.orderOf(folders.InBook());
    if (order == EntryOrder::None || names.isEmpty())
        return {};
    const auto failed = [](const QString& path, int error, bool stranded = false) {
        return LaidOut{LaidOut::Failed, {path, error, {}}, stranded};
    };
    if (order == EntryOrder::Listed) {
        const Result<QStringList> before = probe.list(folders.InBook());
        if (before.ok() && InOrder(before.value, names))
            return {};
    }

    const QString aside = OrderFolderName(bookName);
    const QString asidePath = folders.InResult(aside);
    const QString asideShown = JoinPath(ParentFolder(WithTrailingSeparator(bookFolder)), aside);
    if (const OpResult made = MakeFolder(asidePath); !made.ok())
        return failed(asideShown, made.error);
    // Reached through the folder made, not its name: a link another user
    // swaps in at that name would take the book's files elsewhere.
    Result<HeldFolder> held = HeldFolder::Open(asidePath, LastName::NoLink);
    if (!held.ok())
        return failed(asideShown, held.error);
    const auto inBook = [&](const QString& name) { return folders.InBook(name); };
    const auto inAside = [&](const QString& name) { return held.value.Path(name); };
    // Windows removes no folder still open.
    const auto removeAside = [&] {
        held = Result<HeldFolder>::Failure(ENOENT);
        (void)RemoveEmptyFolder(asidePath);
    };

    const auto [out, outError] = RenameAll(names, names.size(), inBook, inAside);
    if (out < names.size()) {
        // Put back what went: the book stays as it was.
        const auto [back, backError] = RenameAll(names, out, inAside, inBook);
        if (back == out)
            removeAside(); // empty: a later run takes it all the same
        return failed(JoinPath(bookFolder, names[out]), outError, back < out);
    }
    const auto [back, backError] = RenameAll(names, names.size(), inAside, inBook);
    if (back < names.size())
        return failed(JoinPath(asideShown, names[back]), backError, true);
    // Empty now: left behind, it is taken up and removed by the next run.
    removeAside();

    if (order == EntryOrder::Listed) {
        const Result<QStringList> after = probe.list(folders.InBook());
        if (!after.ok())
            return failed(bookFolder, after.error);
        if (!InOrder(after.value, names))
            return failed(bookFolder, 0);
    }
    return {LaidOut::Repaired, {}, false};
}

OpResult RestoreLaidOut(const RunFolders& folders, const QString& resultDir,
                        const QString& bookName, texts::FailedPath& refused)
{
    const QString aside = OrderFolderName(bookName);
    const QString shown = JoinPath(resultDir, aside);
    Result<HeldFolder> held = HeldFolder::Open(folders.InResult(aside), LastName::NoLink);
    if (!held.ok() && (held.error == ENOENT || !folders.BookHeld()))
        return {}; // nothing left aside, or no book folder to bring it back to
    const auto refuse = [&](int error) {
        refused = {shown, error, {}};
        return OpResult{error};
    };
    if (!held.ok())
        return refuse(held.error);
    const Result<QStringList> listed = ListInVolumeOrder(held.value.Path());
    if (!listed.ok())
        return refuse(listed.error);

    // By number, the playlist last, as the book folder had them.
    std::map<int, QString> numbered;
    QStringList rest;
    std::optional<PlanShape> shape;
    for (const QString& name : listed.value) {
        int number = 0;
        const std::optional<PlanShape> its = NumberedNameShape(name, number);
        const bool sameShape =
            its && (!shape || (its->digits == shape->digits && its->extension == shape->extension));
        // The book folder must lack it: nothing there is replaced, and a
        // link there, dangling or not, is something there.
        const QFileInfo there(folders.InBook(name));
        const bool inBook = there.exists() || there.isSymLink();
        if (!IsOwnPlainFile(held.value.Path(name)) || inBook ||
            (!sameShape && name != PlaylistName(bookName)))
            return refuse(kForeignEntry);
        if (its) {
            shape = its;
            numbered.emplace(number, name);
        } else {
            rest.append(name);
        }
    }
    QStringList names;
    for (const auto& [number, name] : numbered)
        names.append(name);
    names += rest;
    for (const QString& name : names) {
        if (const OpResult back = RenameEntry(held.value.Path(name), folders.InBook(name));
            !back.ok()) {
            refused = {JoinPath(shown, name), back.error, {}};
            return back;
        }
    }
    const QString path = folders.InResult(aside);
    held = Result<HeldFolder>::Failure(ENOENT); // Windows removes no folder still open
    if (const OpResult removed = RemoveEmptyFolder(path); !removed.ok())
        return refuse(removed.error);
    return {};
}

} // namespace tallyfold
