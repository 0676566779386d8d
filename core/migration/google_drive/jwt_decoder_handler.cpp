/*
 * Decodes the middle part of a three-part JWT from unpadded base64url into a map of its JSON
 * object, without reading the header or the signature.
 */
#include "migration/google_drive/jwt_decoder_handler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "migration/utils/java_serialization_reader.h"

namespace korvel {

QVariantMap JwtDecoderHandler::decode(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw LegacyFormatException(QStringLiteral("Invalid token"));
    QByteArray payload = parts[1].toLatin1();
    // Restores padding: a 10-character payload gets two '=' to make 12. A length of 4k+1 cannot
    // decode and is refused.
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw LegacyFormatException(QStringLiteral("Invalid payload"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw LegacyFormatException(QStringLiteral("Invalid payload"));
    return doc.object().toVariantMap();
}

} // namespace korvel
