#pragma once
// Who performed a statement: the signed-in team member, else the signed-in account, else this
// installation's device identifier, else unknown. Recorded in operation-log entries and used for
// the created_by column of new groups.
#include "model/enum_names.h"

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

enum class OperationLogIdentitySource { member, token, device, unknown };

template <>
struct EnumInfo<OperationLogIdentitySource> {
    static constexpr std::string_view typeName = "OperationLogIdentitySource";
    static constexpr std::array<std::string_view, 4> names{"member", "token", "device", "unknown"};
};

struct OperationLogIdentity {
    QString userId;
    QString userName;
    std::optional<QString> mobile;
    std::optional<QString> role;
    OperationLogIdentitySource source = OperationLogIdentitySource::unknown;

    bool operator==(const OperationLogIdentity &) const = default;

    // The current acting identity; never throws.
    static OperationLogIdentity resolve();
    static OperationLogIdentity unknown();
};

// What the account subsystem knows about the acting user. The account service installs its own
// source; the default knows no member and no account, so the device identifier is used.
class OperationLogIdentityProvider {
public:
    struct Member {
        QString userId;
        QString fullName;
        QString email;
        QString mobile;
        QString role; // "owner", "admin" or "member"
    };
    struct Account {
        QString userId;
        QString email;
        QString mobile;
    };

    virtual ~OperationLogIdentityProvider() = default;
    virtual std::optional<Member> currentMember() const { return std::nullopt; }
    virtual std::optional<Account> authIdentity() const { return std::nullopt; }
    // This installation's identifier (the preference clientId, created on first read).
    virtual QString deviceId() const;

    static void install(std::shared_ptr<const OperationLogIdentityProvider> provider);
    static const OperationLogIdentityProvider &current();
    // Forgets the device identifier kept since the first resolution (tests and a new provider).
    static void resetCachedDeviceId();
};

} // namespace korvel
