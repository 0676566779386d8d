#pragma once
// Reads the payload of the Google ID token the sign-in returned, only to remember which account
// to sign in silently next time (its "email" claim). The signature is not examined.
#include <QString>
#include <QVariantMap>

namespace korvel {

class JwtDecoderHandler {
public:
    // Throws LegacyFormatException: "Invalid token" for anything but three dot-separated parts,
    // "Invalid payload" when the middle part is not base64url of a UTF-8 JSON object.
    static QVariantMap decode(const QString &token);
};

} // namespace korvel
