#pragma once
// Reads the claims of the account's auth token. The signature is not examined, so what comes out
// is for showing (who is signed in), never for granting anything.
#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvel {

class JwtUtils {
public:
    // The token's payload as a map; the empty map for anything that is not three dot-separated
    // parts whose middle one is base64url of a UTF-8 JSON object. Never fails.
    static QVariantMap decode(const QString &token);
};

// The identity an auth token names.
struct AuthIdentityModel {
    QString userId; // never empty
    std::optional<QString> mobile;
    std::optional<QString> email;

    // No identity for a null or empty token, or one whose `userId` claim is not a non-empty text.
    static std::optional<AuthIdentityModel> fromAuthToken(const std::optional<QString> &authToken);
};

} // namespace korvel
