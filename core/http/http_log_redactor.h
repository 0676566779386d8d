#pragma once
// Secrets never reach the HTTP log: values of tokens, passwords, PINs, API keys and the like are
// replaced before a body or address is written.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <nlohmann/json_fwd.hpp>

namespace korvel {

class HttpLogRedactor {
public:
    static constexpr const char *kMask = "***";

    // Whether a field or query key names a secret (case-insensitive).
    static bool isSecretKey(const QString &key);
    // The JSON with every secret value masked, at any depth.
    static nlohmann::ordered_json redact(const nlohmann::ordered_json &value);
    // A request or answer body as log text: JSON is redacted field by field; text that is not
    // JSON is not written at all, since it cannot be checked.
    static QString bodyForLog(const QByteArray &body);
    // The address with secret query values and any user info masked.
    static QString urlForLog(const QUrl &url);
};

} // namespace korvel
