/*
 * Converts the signed-in member between the backend's JSON and HollbexCurrentMemberDto, and maps
 * the DTO into the application's CurrentMemberModel. fromJson reads userId, role and permissions
 * from the top level and the contact fields from a nested "user" object. toJson writes them back.
 * toCurrentMemberModel fills contacts the DTO lacks from a license list entry.
 */
#include "hollbex_payment/hollbex_current_member_dto.h"

#include "utils/json_fields.h"
#include "subscription/license_member_model.h"

namespace korvel {

namespace {
using Json = nlohmann::ordered_json;

} // namespace

HollbexCurrentMemberDto HollbexCurrentMemberDto::fromJson(const Json &json)
{
    HollbexCurrentMemberDto dto;
    dto.userId = textField(json, "userId");
    dto.role = textField(json, "role");
    // Permissions of any other kind stay null, and toJson then leaves them out.
    if (json.is_object() && json.contains("permissions") && json["permissions"].is_object())
        dto.permissions = json["permissions"];
    if (json.is_object() && json.contains("user") && json["user"].is_object()) {
        const Json &user = json["user"];
        dto.mobile = textField(user, "mobile");
        dto.email = textField(user, "email");
        dto.fullname = textField(user, "fullname");
        dto.picture = textField(user, "picture");
    }
    return dto;
}

Json HollbexCurrentMemberDto::toJson() const
{
    Json out = Json::object();
    out["userId"] = userId ? Json(userId->toStdString()) : Json(nullptr);
    out["role"] = role ? Json(role->toStdString()) : Json(nullptr);
    if (!permissions.is_null())
        out["permissions"] = permissions;
    putMemberUser(out, mobile, email, fullname, picture);
    return out;
}

std::optional<CurrentMemberModel> LicenseMapper::toCurrentMemberModel(const std::optional<HollbexCurrentMemberDto> &dto,
                                                                      const LicenseMemberModel *entry)
{
    // A userId made only of whitespace also yields none, once it is trimmed below.
    if (!dto || !dto->userId)
        return std::nullopt;
    const QString userId = dto->userId->trimmed();
    if (userId.isEmpty())
        return std::nullopt;
    CurrentMemberModel m;
    m.userId = userId;
    m.role = memberRoleFromText(dto->role.value_or(QString()));
    m.permissions = dto->permissions.is_object() ? dto->permissions : Json::object();
    // A contact present in the DTO wins even when it is empty. Only an absent one is taken from
    // entry, and a null entry leaves it absent. picture is not set here.
    m.mobile = dto->mobile ? dto->mobile : (entry ? entry->mobile : std::nullopt);
    m.email = dto->email ? dto->email : (entry ? entry->email : std::nullopt);
    m.fullname = dto->fullname ? dto->fullname : (entry ? entry->fullname : std::nullopt);
    return m;
}

} // namespace korvel
