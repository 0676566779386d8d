/*
 * Keeps the account's payment texts under one prefix and decides per name whether a value goes to
 * the SecretStore or to the shared preferences. create() must finish, so the secrets are loaded
 * and old cleartext tokens are moved, before any store is handed out.
 */
#include "account/preferences_payment_store.h"

#include "account/payment_uuid.h"
#include "account/secret_store.h"
#include "preferences/shared_preferences_store.h"

namespace korvel {

bool PreferencesPaymentStore::isSecretName(const QString &name)
{
    // The check is case-sensitive only on the first letter: "apiToken" and "token" match, while
    // "clientId" and "TOKEN" do not.
    return name.endsWith(QLatin1String("Token")) || name.endsWith(QLatin1String("token"));
}

QCoro::Task<std::shared_ptr<PreferencesPaymentStore>> PreferencesPaymentStore::create()
{
    co_await SecretStore::shared().load();
    moveClearTokensToSecrets();
    co_return std::shared_ptr<PreferencesPaymentStore>(new PreferencesPaymentStore());
}

void PreferencesPaymentStore::moveClearTokensToSecrets()
{
    SharedPreferencesStore &prefs = SharedPreferencesStore::shared();
    const QStringList keys = prefs.keys();
    for (const QString &key : keys) {
        // A key qualifies only with the prefix and a secret name after it, so
        // "hollbexPayment.authToken" moves and "hollbexPayment.clientId" stays.
        if (!key.startsWith(prefix) || !isSecretName(key.mid(prefix.size())))
            continue;
        const std::optional<QString> clear = prefs.getString(key);
        // A value already in the secret store wins over the cleartext copy, and the preferences
        // entry is removed either way.
        if (clear && !SecretStore::shared().value(key))
            SecretStore::shared().setValue(key, *clear);
        prefs.remove(key);
    }
}

QString PreferencesPaymentStore::clientId() const
{
    const std::optional<QString> stored = _getString(QStringLiteral("clientId"));
    // An empty stored identifier counts as missing, so a new one is made and saved.
    if (stored && !stored->isEmpty())
        return *stored;
    const QString made = PaymentUuid::v4();
    _setString(QStringLiteral("clientId"), made);
    return made;
}

std::optional<QString> PreferencesPaymentStore::_getString(const QString &name) const
{
    const QString key = prefix + name;
    if (isSecretName(name))
        return SecretStore::shared().value(key);
    return SharedPreferencesStore::shared().getString(key);
}

void PreferencesPaymentStore::_setString(const QString &name, const std::optional<QString> &value) const
{
    const QString key = prefix + name;
    if (isSecretName(name)) {
        SecretStore::shared().setValue(key, value);
        return;
    }
    if (value)
        SharedPreferencesStore::shared().setString(key, *value);
    else
        SharedPreferencesStore::shared().remove(key);
}

} // namespace korvel
