#pragma once
// The account's three texts on this machine: the installation's client identifier, the api token
// and the auth token, all under the "hollbexPayment." prefix. The client identifier is an ordinary
// preference; the tokens, and any other name ending in "Token", are secrets and live in the
// SecretStore under the same key, never in the preferences file. Every instance reads and writes
// the same process-wide stores, so a store made elsewhere (the data migration) sees the same values.
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class PreferencesPaymentStore {
public:
    static inline const QString prefix = QStringLiteral("hollbexPayment.");

    // Loads the secrets once per process, moving any token an older build left in the preferences
    // file into the secret store, and gives a store.
    static QCoro::Task<std::shared_ptr<PreferencesPaymentStore>> create();

    // Made on first read with PaymentUuid::v4() and kept for the life of the preferences.
    QString clientId() const;

    std::optional<QString> apiToken() const { return _getString(QStringLiteral("apiToken")); }
    void setApiToken(const std::optional<QString> &token) const { _setString(QStringLiteral("apiToken"), token); }
    std::optional<QString> authToken() const { return _getString(QStringLiteral("authToken")); }
    void setAuthToken(const std::optional<QString> &token) const { _setString(QStringLiteral("authToken"), token); }

    // General access by name (without the prefix). A null value removes the entry.
    std::optional<QString> _getString(const QString &name) const;
    void _setString(const QString &name, const std::optional<QString> &value) const;

    // Whether a name is kept as a secret.
    static bool isSecretName(const QString &name);

private:
    PreferencesPaymentStore() = default;
    static void moveClearTokensToSecrets();
};

} // namespace korvel
