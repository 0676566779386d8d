/*
 * Masks secrets in log text. isSecretKey decides by key name, and redact walks JSON objects and
 * arrays, replacing secret-keyed values with kMask. bodyForLog and urlForLog apply this to request
 * bodies and addresses.
 */
#include "http/http_log_redactor.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

namespace korvel {

bool HttpLogRedactor::isSecretKey(const QString &key)
{
    // Keys are lowercased and matched by substring, so "AccessToken" or "x_api_key" both count as
    // secret.
    const QString k = key.toLower();
    static const char *parts[] = {"token", "password", "passwd", "secret", "apikey", "api-key", "api_key",
                                  "authorization", "otp", "credential", "cookie"};
    for (const char *p : parts)
        if (k.contains(QLatin1String(p)))
            return true;
    // "pin", "pinCode", "fourDigitPin", "user_pin", but not words that merely contain the letters.
    return k == QLatin1String("pin") || k.startsWith(QLatin1String("pin_")) || k.startsWith(QLatin1String("pincode"))
           || k.endsWith(QLatin1String("pin")) || k.contains(QLatin1String("pincode"));
}

nlohmann::ordered_json HttpLogRedactor::redact(const nlohmann::ordered_json &value)
{
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSecretKey(QString::fromStdString(it.key())) ? nlohmann::ordered_json(kMask)
                                                                           : redact(it.value());
        return out;
    }
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto &e : value)
            out.push_back(redact(e));
        return out;
    }
    return value;
}

QString HttpLogRedactor::bodyForLog(const QByteArray &body)
{
    if (body.isEmpty())
        return QString();
    const auto parsed = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (parsed.is_discarded())
        return QStringLiteral("<%1 bytes, not JSON>").arg(body.size());
    return QString::fromStdString(redact(parsed).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString HttpLogRedactor::urlForLog(const QUrl &url)
{
    QUrl out = url;
    if (!out.userInfo().isEmpty())
        out.setUserInfo(QString::fromLatin1(kMask));
    QUrlQuery query(out);
    // Items are taken fully encoded so the values written back keep their encoding. Only the key
    // is decoded, to test it against the secret names.
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto &[k, v] : items)
        if (isSecretKey(QUrl::fromPercentEncoding(k.toUtf8())))
            v = QString::fromLatin1(kMask);
    query.setQueryItems(items);
    out.setQuery(query);
    return out.toString(QUrl::FullyEncoded);
}

} // namespace korvel
