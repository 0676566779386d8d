#pragma once
// The signed-in team member as the account backend sends it, and the rule that makes the
// application's CurrentMemberModel of it.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "account/current_member_model.h"

namespace korvel {

struct LicenseMemberModel;

struct HollbexCurrentMemberDto {
    using Json = nlohmann::ordered_json;
    std::optional<QString> userId;
    std::optional<QString> role; // "owner", "admin", "member"
    Json permissions = nullptr;  // an object, or null
    std::optional<QString> mobile;
    std::optional<QString> email;
    std::optional<QString> fullname;
    std::optional<QString> picture;

    // Accepts a missing "user" object; fields of the wrong kind read as absent.
    static HollbexCurrentMemberDto fromJson(const Json &json);
    // userId and role always; permissions when set; "user" only with at least one field set.
    Json toJson() const;
    bool operator==(const HollbexCurrentMemberDto &) const = default;
};

class LicenseMapper {
public:
    // None without a DTO or with an empty userId. The role always comes from the DTO (an unknown
    // or missing role reads as member); empty contact fields are filled from the list entry.
    static std::optional<CurrentMemberModel> toCurrentMemberModel(const std::optional<HollbexCurrentMemberDto> &dto,
                                                                  const LicenseMemberModel *entry);
};


} // namespace korvel
