#pragma once
// The workspace registry: a JSON array kept as text under the preference
// "workspaceRegistryJson". Every operation reads it afresh from the preferences.
#include <QList>
#include <QString>
#include <optional>

#include "preferences/korveltems.h"
#include "workspace_model/workspace_model.h"

namespace korvel {

class WorkspaceRepo {
public:
    explicit WorkspaceRepo(Korveltems items = Korveltems()) : _items(items) {}

    // Entries oldest first. Unreadable registry text reads as empty (with a debug line). Text
    // that had to be read partly or not at all (not JSON, not an array, an element that is not
    // an entry or whose id is no workspace id) is first copied beside the preferences file
    // (keptAside), so the team ids and names in it survive the re-adoption that follows.
    QList<WorkspaceModel> all() const;
    std::optional<WorkspaceModel> findById(const QString &id) const;
    std::optional<WorkspaceModel> findByTeamId(const QString &teamId) const;
    // Replaces the entry of the same id (or adds it) at the end and stores the registry.
    void upsert(const WorkspaceModel &entry) const;

    // The registry's text form of a list of entries, compact JSON.
    static QString encode(const QList<WorkspaceModel> &entries);
    // Decodes registry text; throws on a malformed element (see WorkspaceModel::fromJson) or an
    // id that is not a workspace id. `complete`, when given, tells whether every element was
    // read (false for text that is not an array, or for skipped elements).
    static QList<WorkspaceModel> decode(const QString &text, bool *complete = nullptr);

    // Where the last damaged registry text of this process was kept, empty when none was.
    static QString keptAside();

private:
    Korveltems _items;
};

} // namespace korvel
