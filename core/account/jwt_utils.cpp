/*
 * Turns an auth token's middle part into a claim map and, from that map, the identity it names.
 * decode() rejects oversized input, anything not split into exactly three parts, bad base64url,
 * invalid UTF-8 and JSON that is not an object, answering each with the empty map. fromAuthToken()
 * reads the text claims from that map through textClaim().
 */
#include "account/jwt_utils.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace korvel {

namespace {

// Tokens are a few hundred bytes; anything far larger is not one of ours.
constexpr qsizetype kMaxTokenLength = 64 * 1024;

std::optional<QString> textClaim(const QVariantMap &claims, const QString &name)
{
    const auto it = claims.constFind(name);
    // A claim that is absent, null or not a string counts as missing, so a numeric userId such as
    // 42 yields no identity.
    if (it == claims.constEnd() || it->isNull() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

} // namespace

QVariantMap JwtUtils::decode(const QString &token)
{
    if (token.size() > kMaxTokenLength)
        return {};
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    // For example, a 10-character payload gets two '=' to reach 12.
    QByteArray payload = parts.at(1).toLatin1();
    // base64url without padding: restore it before decoding.
    while (payload.size() % 4 != 0)
        payload.append('=');
    // With the abort flag, a character outside the base64url alphabet fails the decode instead of
    // being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    // Invalid UTF-8 gives the empty map rather than text with replacement characters.
    if (utf8.hasError())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().toVariantMap();
}

std::optional<AuthIdentityModel> AuthIdentityModel::fromAuthToken(const std::optional<QString> &authToken)
{
    if (!authToken || authToken->isEmpty())
        return std::nullopt;
    const QVariantMap claims = JwtUtils::decode(*authToken);
    const auto userId = textClaim(claims, QStringLiteral("userId"));
    if (!userId || userId->isEmpty())
        return std::nullopt;
    return AuthIdentityModel{*userId, textClaim(claims, QStringLiteral("mobile")),
                             textClaim(claims, QStringLiteral("email"))};
}

} // namespace korvel
