#include "workspace/workspace_repo.h"

#include <QDebug>
#include <algorithm>

namespace korvel {

using Json = nlohmann::ordered_json;

QString WorkspaceRepo::encode(const QList<WorkspaceModel> &entries)
{
    Json array = Json::array();
    for (const auto &entry : entries)
        array.push_back(entry.toJson());
    return QString::fromStdString(array.dump());
}

QList<WorkspaceModel> WorkspaceRepo::decode(const QString &text)
{
    QList<WorkspaceModel> entries;
    if (text.isEmpty())
        return entries;
    const Json json = Json::parse(text.toStdString());
    if (!json.is_array())
        return entries;
    for (const auto &element : json) {
        if (element.is_object())
            entries.append(WorkspaceModel::fromJson(element));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WorkspaceModel &a, const WorkspaceModel &b) { return a.createdAtMs < b.createdAtMs; });
    return entries;
}

QList<WorkspaceModel> WorkspaceRepo::all() const
{
    try {
        return decode(_items.workspaceRegistryJson());
    } catch (const std::exception &e) {
        qDebug().noquote() << "[WorkspaceRepo] registry decode failed, treating as empty:" << e.what();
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
    for (const auto &entry : all())
        if (entry.teamId == teamId)
            return entry;
    return std::nullopt;
}

void WorkspaceRepo::upsert(const WorkspaceModel &entry) const
{
    QList<WorkspaceModel> entries = all();
    entries.removeIf([&](const WorkspaceModel &e) { return e.id == entry.id; });
    entries.append(entry);
    _items.setWorkspaceRegistryJson(encode(entries));
}

} // namespace korvel
