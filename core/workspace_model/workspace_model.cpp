/*
 * Converts registry entries to and from nlohmann ordered JSON and makes modified copies. fromJson
 * requires an object with a text id; each other field is optional when absent but throws
 * std::runtime_error when present with the wrong type. toJson writes the fields in a fixed order
 * and omits unset team fields, so a written entry reads back equal.
 */
#include "workspace_model/workspace_model.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace korvel {

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> optionalText(const Json &json, const char *key)
{
    const auto it = json.find(key);
    // An absent key and an explicit null both read as nullopt, and neither throws.
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("registry entry field \"") + key + "\" is not text");
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

WorkspaceModel WorkspaceModel::copyWith(WorkspaceKind newKind, std::optional<QString> newTeamId,
                                        std::optional<QString> newSummary) const
{
    WorkspaceModel copy = *this;
    copy.kind = newKind;
    // A nullopt argument leaves the field as it was.
    if (newTeamId)
        copy.teamId = std::move(newTeamId);
    if (newSummary)
        copy.cachedLicenseSummary = std::move(newSummary);
    return copy;
}

QString WorkspaceModel::toString() const
{
    // An unset team id prints as "null".
    return QStringLiteral("WorkspaceModel(id: %1, kind: %2, teamId: %3)")
        .arg(id, workspaceKindText(kind), teamId.value_or(QStringLiteral("null")));
}

Json WorkspaceModel::toJson() const
{
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["kind"] = workspaceKindText(kind).toStdString();
    json["createdAtMs"] = createdAtMs;
    if (teamId)
        json["teamId"] = teamId->toStdString();
    if (cachedLicenseSummary)
        json["cachedLicenseSummary"] = cachedLicenseSummary->toStdString();
    return json;
}

WorkspaceModel WorkspaceModel::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("registry entry is not an object");
    const auto id = json.find("id");
    if (id == json.end() || !id->is_string())
        throw std::runtime_error("registry entry field \"id\" is not text");

    WorkspaceModel model;
    model.id = QString::fromStdString(id->get<std::string>());

    const auto kind = json.find("kind");
    // A missing kind keeps the default limited, and unknown kind text also reads as limited.
    if (kind != json.end()) {
        if (!kind->is_string())
            throw std::runtime_error("registry entry field \"kind\" is not text");
        model.kind = workspaceKindFromText(QString::fromStdString(kind->get<std::string>()));
    }

    const auto created = json.find("createdAtMs");
    // An absent or null value keeps 0. A float is truncated toward zero, e.g. 1699.9 becomes 1699
    // and -2.5 becomes -2.
    if (created != json.end() && !created->is_null()) {
        if (created->is_number_integer())
            model.createdAtMs = created->get<qint64>();
        else if (created->is_number_float())
            model.createdAtMs = static_cast<qint64>(std::trunc(created->get<double>()));
        else
            throw std::runtime_error("registry entry field \"createdAtMs\" is not a number");
    }

    // A team field that is present but neither text nor null throws from optionalText.
    model.teamId = optionalText(json, "teamId");
    model.cachedLicenseSummary = optionalText(json, "cachedLicenseSummary");
    return model;
}

} // namespace korvel
