#pragma once
// The workspace registry: a JSON array kept as text under the preference
// "workspaceRegistryJson". Every operation reads it afresh from the preferences.
#include <QList>
#include <QString>
#include <optional>

#include "preferences/korveltems.h"
#include "workspace/model/workspace_model.h"

namespace korvel {

class WorkspaceRepo {
public:
    explicit WorkspaceRepo(Korveltems items = Korveltems()) : _items(items) {}

    // Entries oldest first. Unreadable registry text reads as empty (with a debug line).
    QList<WorkspaceModel> all() const;
    std::optional<WorkspaceModel> findById(const QString &id) const;
    std::optional<WorkspaceModel> findByTeamId(const QString &teamId) const;
    // Replaces the entry of the same id (or adds it) at the end and stores the registry.
    void upsert(const WorkspaceModel &entry) const;

    // The registry's text form of a list of entries, compact JSON.
    static QString encode(const QList<WorkspaceModel> &entries);
    // Decodes registry text; throws on a malformed element (see WorkspaceModel::fromJson).
    static QList<WorkspaceModel> decode(const QString &text);

private:
    Korveltems _items;
};

} // namespace korvel
