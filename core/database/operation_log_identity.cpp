/*
 * Works out who is acting by asking the installed provider, in turn, for a team member with a user
 * id, then a signed-in account with a user id, then the device identifier, and falls back to the
 * unknown identity. The installed provider and the device identifier kept after its first read
 * share one function-local static, which install, current, resetCachedDeviceId and resolve all
 * reach. An std::exception thrown by the provider is logged at debug level and turns the answer
 * into unknown.
 */
#include "database/operation_log_identity.h"

#include "global/korvel_global.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOperationLogIdentity, "korvel.database.identity", QtWarningMsg)

namespace korvel {

namespace {

const QString unknownName = QStringLiteral("نامشخص");
const QString guestName = QStringLiteral("کاربر مهمان");

struct ProviderState {
    // Starts with the default provider, so current() always has one to dereference.
    std::shared_ptr<const OperationLogIdentityProvider> provider = std::make_shared<OperationLogIdentityProvider>();
    std::optional<QString> stableClientId;
};

ProviderState &providerState()
{
    static ProviderState s;
    return s;
}

// Answers the first candidate that has text left after trimming, in its trimmed form: {"  ", " a@b
// "} gives "a@b", and all-blank candidates give unknownName.
QString firstNonBlank(std::initializer_list<QString> candidates)
{
    for (const QString &c : candidates) {
        if (!c.trimmed().isEmpty())
            return c.trimmed();
    }
    return unknownName;
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

QString OperationLogIdentityProvider::deviceId() const
{
    // The first read stores the new id, so every later read answers the same one.
    return KorvelGlobal::clientId();
}

void OperationLogIdentityProvider::install(std::shared_ptr<const OperationLogIdentityProvider> provider)
{
    // A null provider puts the default one back, so current() is never left without a provider.
    providerState().provider = provider ? std::move(provider) : std::make_shared<OperationLogIdentityProvider>();
}

const OperationLogIdentityProvider &OperationLogIdentityProvider::current() { return *providerState().provider; }

void OperationLogIdentityProvider::resetCachedDeviceId() { providerState().stableClientId.reset(); }

OperationLogIdentity OperationLogIdentity::unknown()
{
    return {QString(), unknownName, std::nullopt, std::nullopt, OperationLogIdentitySource::unknown};
}

OperationLogIdentity OperationLogIdentity::resolve()
{
    try {
        const OperationLogIdentityProvider &p = OperationLogIdentityProvider::current();
        // A member with an empty user id is skipped, and the account is tried next.
        if (const auto member = p.currentMember(); member && !member->userId.isEmpty()) {
            return {member->userId, firstNonBlank({member->fullName, member->email, member->mobile}),
                    trimmedOrNone(member->mobile), trimmedOrNone(member->role), OperationLogIdentitySource::member};
        }
        if (const auto account = p.authIdentity(); account && !account->userId.isEmpty()) {
            return {account->userId, firstNonBlank({account->email, account->mobile}), trimmedOrNone(account->mobile),
                    std::nullopt, OperationLogIdentitySource::token};
        }
        // The device id is asked of the provider once and kept until resetCachedDeviceId. An empty
        // answer is kept too, so later calls go straight to unknown.
        auto &cached = providerState().stableClientId;
        if (!cached)
            cached = p.deviceId();
        if (!cached->isEmpty())
            return {*cached, guestName, std::nullopt, std::nullopt, OperationLogIdentitySource::device};
    } catch (const std::exception &e) {
        qCDebug(lcOperationLogIdentity).noquote() << "⚠️ OperationLogIdentity resolve failed: " << e.what();
    }
    return unknown();
}

} // namespace korvel
