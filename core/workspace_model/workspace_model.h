#pragma once
// One entry of the workspace registry.
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "workspace_model/workspace_kind.h"

namespace korvel {

struct WorkspaceModel {
    QString id;
    WorkspaceKind kind = WorkspaceKind::limited;
    qint64 createdAtMs = 0;
    std::optional<QString> teamId;
    std::optional<QString> cachedLicenseSummary;

    // The kind is always replaced; a team id or summary only when given, so neither can be
    // cleared this way.
    WorkspaceModel copyWith(WorkspaceKind newKind, std::optional<QString> newTeamId = std::nullopt,
                            std::optional<QString> newSummary = std::nullopt) const;

    // "WorkspaceModel(id: …, kind: …, teamId: …)".
    QString toString() const;

    // Registry element: "id", "kind", "createdAtMs", then "teamId" and "cachedLicenseSummary"
    // only when set.
    nlohmann::ordered_json toJson() const;
    // Throws std::runtime_error when "id" is not text, "kind" is present but not text,
    // "createdAtMs" is present but not a number, or a team field is neither text nor null.
    static WorkspaceModel fromJson(const nlohmann::ordered_json &json);

    bool operator==(const WorkspaceModel &) const = default;
};

} // namespace korvel
