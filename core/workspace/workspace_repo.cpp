/*
 * Keeps the workspace registry as one JSON array in a preferences value and decodes the whole text
 * on every call; each lookup reads it again and upsert rewrites it. Decoding sorts entries by
 * createdAtMs. Damaged text is copied aside once and then treated as empty or partial, so callers
 * never see a parse error.
 */
#include "workspace/workspace_repo.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSet>
#include <algorithm>

#include "logger/zv_logger.h"
#include "workspace_model/workspace_id.h"

namespace korvel {

using Json = nlohmann::ordered_json;

QString WorkspaceRepo::encode(const QList<WorkspaceModel> &entries)
{
    Json array = Json::array();
    for (const auto &entry : entries)
        array.push_back(entry.toJson());
    return QString::fromStdString(array.dump());
}

namespace {

QString &lastKeptAside()
{
    static QString path;
    return path;
}

// Copies damaged registry text beside the preferences file once per process, file and text.
void keepDamagedRegistry(const QString &text, const QString &why)
{
    // Keyed by the preferences file path plus the SHA-256 of the text, so the same damage is
    // copied only once per process even though all() runs on every lookup.
    static QSet<QByteArray> kept;
    const QByteArray bytes = text.toUtf8();
    const QByteArray digest = KorvelPreference::store().filePath().toUtf8() + '\n'
                              + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (kept.contains(digest))
        return;
    kept.insert(digest);
    const QString path = KorvelPreference::store().keepAside(QStringLiteral("damaged-registry"), bytes);
    // An empty path means the copy could not be written; keptAside() keeps reporting the last
    // successful path.
    if (!path.isEmpty())
        lastKeptAside() = path;
    ZvLogger::warning(QStringLiteral("workspace registry damaged; kept aside before the workspaces are adopted again"),
                      QStringLiteral("Workspace"), why,
                      {{QStringLiteral("keptAs"), path.isEmpty() ? QStringLiteral("(could not be written)") : path}});
}

} // namespace

QString WorkspaceRepo::keptAside() { return lastKeptAside(); }

QList<WorkspaceModel> WorkspaceRepo::decode(const QString &text, bool *complete)
{
    QList<WorkspaceModel> entries;
    if (complete)
        *complete = true;
    // Empty text is an empty registry and counts as complete.
    if (text.isEmpty())
        return entries;
    // Malformed text makes parse throw; all() catches it.
    const Json json = Json::parse(text.toStdString());
    if (!json.is_array()) {
        if (complete)
            *complete = false;
        return entries;
    }
    for (const auto &element : json) {
        // An element that is not an object marks the result incomplete and is dropped, while the
        // rest are kept.
        if (!element.is_object()) {
            if (complete)
                *complete = false;
            continue;
        }
        WorkspaceModel entry = WorkspaceModel::fromJson(element);
        // The id names a folder under the workspaces root: anything else is not ours.
        if (!WorkspaceId::isValid(entry.id))
            throw std::runtime_error("registry entry id is not a workspace id: " + entry.id.toStdString());
        entries.append(std::move(entry));
    }
    // Sorted by creation time, so callers such as unfinishedPersonalWorkspace can take the first
    // match as the oldest.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WorkspaceModel &a, const WorkspaceModel &b) { return a.createdAtMs < b.createdAtMs; });
    return entries;
}

QList<WorkspaceModel> WorkspaceRepo::all() const
{
    const QString text = _items.workspaceRegistryJson();
    try {
        bool complete = true;
        QList<WorkspaceModel> entries = decode(text, &complete);
        if (!complete)
            keepDamagedRegistry(text, QStringLiteral("registry holds elements that are not workspace entries"));
        return entries;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[WorkspaceRepo] registry decode failed, treating as empty:" << e.what();
        // A copy of the damaged text is kept before the empty list is returned, because the next
        // upsert overwrites the stored text.
        keepDamagedRegistry(text, QString::fromUtf8(e.what()));
        return {};
    }
}

std::optional<WorkspaceModel> WorkspaceRepo::findById(const QString &id) const
{
    for (const auto &entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

std::optional<WorkspaceModel> WorkspaceRepo::findByTeamId(const QString &teamId) const
{
    // Entries without a team never match a team id; when several entries match, the oldest wins.
    for (const auto &entry : all())
        if (entry.teamId == teamId)
            return entry;
    return std::nullopt;
}

void WorkspaceRepo::upsert(const WorkspaceModel &entry) const
{
    // Reads the list, drops any entry with the same id, appends this one and writes everything
    // back. Example: if the stored text cannot be decoded, all() returns empty and the registry is
    // rewritten holding just this entry.
    QList<WorkspaceModel> entries = all();
    entries.removeIf([&](const WorkspaceModel &e) { return e.id == entry.id; });
    entries.append(entry);
    _items.setWorkspaceRegistryJson(encode(entries));
}

} // namespace korvel
