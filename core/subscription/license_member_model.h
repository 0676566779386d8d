#pragma once
// The members of the account's team as the member endpoints send them: role, status, device
// limit, signed-in devices and contact data, and one member's permission entries.
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "account/current_member_model.h"

namespace korvel {

enum class MemberStatus { active, invited, disable };
enum class MemberPermissionEntryType { toggle, value, multiselect };

MemberStatus memberStatusFromText(const QString &text); // unknown → disable
QString memberStatusName(MemberStatus status);

struct LicenseDeviceModel {
    using Json = nlohmann::ordered_json;
    QString deviceModel;
    qint64 lastHandshakeAt = 0; // ms since the epoch; 0 when unknown
    QString lastDeviceAppVersion;
    QString appSourceKey;

    // Throws std::runtime_error when deviceModel, lastDeviceAppVersion or appSourceKey is not a text.
    static LicenseDeviceModel fromJson(const Json &json);
    bool operator==(const LicenseDeviceModel &) const = default;
};

// Writes a member's "user" object (mobile, email, fullname, picture: those present) into `out`;
// nothing when all are absent.
void putMemberUser(nlohmann::ordered_json &out, const std::optional<QString> &mobile, const std::optional<QString> &email,
                   const std::optional<QString> &fullname, const std::optional<QString> &picture);

struct LicenseMemberModel {
    using Json = nlohmann::ordered_json;
    std::optional<QString> id;
    QString userId;
    MemberStatus status = MemberStatus::disable;
    std::optional<QString> joinedAt;
    MemberRole role = MemberRole::member;
    std::optional<int> deviceLimit;
    std::optional<QList<LicenseDeviceModel>> devices;
    std::optional<QString> mobile;
    std::optional<QString> email;
    std::optional<QString> fullname;
    std::optional<QString> picture;

    static LicenseMemberModel fromJson(const Json &json);
    Json toJson() const;
    // A copy with the given contact fields replaced (absent arguments keep the field).
    LicenseMemberModel copyWith(const std::optional<QString> &mobile, const std::optional<QString> &email,
                                const std::optional<QString> &fullname, const std::optional<QString> &picture) const;
    QString displayName() const;
    int deviceCount() const { return devices ? int(devices->size()) : 0; }
    bool operator==(const LicenseMemberModel &) const = default;
};

struct MemberPermissionEntryModel {
    using Json = nlohmann::ordered_json;
    QString key;
    MemberPermissionEntryType type = MemberPermissionEntryType::toggle;
    Json value = false;
    int sequence = 0;
    QString categoryKey;
    QString category;
    int categorySequence = 0;
    std::optional<QString> description;
    QString title;

    static MemberPermissionEntryModel fromJson(const Json &json);
    MemberPermissionEntryModel copyWith(const Json &newValue) const;
    bool operator==(const MemberPermissionEntryModel &) const = default;
};

// The type of an entry from its "type" text and value.
MemberPermissionEntryType memberPermissionEntryTypeFromJson(const QString &type, const nlohmann::ordered_json &value);

class MemberDisplayUtils {
public:
    // The trimmed full name, else the trimmed e-mail, else "—".
    static QString displayName(const std::optional<QString> &fullname, const std::optional<QString> &email);
};

} // namespace korvel
