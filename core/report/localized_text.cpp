/*
 * Parses, resolves and writes back a text keyed by language code. Entries keep the order they had
 * in the JSON object, and lookups scan them linearly. The single key "_" stands for a text with no
 * language.
 */
#include "report/localized_text.h"

#include <QStringList>

namespace korvel {

LocalizedText LocalizedText::fromJson(const nlohmann::ordered_json &value)
{
    LocalizedText t;
    if (value.is_string()) {
        const QString s = QString::fromStdString(value.get<std::string>());
        if (!s.isEmpty())
            t._entries.emplace_back(QStringLiteral("_"), s);
    } else if (value.is_object()) {
        // Non-string and empty members are dropped, so {"en": "", "fa": 3} yields no entries at
        // all.
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!it.value().is_string())
                continue;
            const QString s = QString::fromStdString(it.value().get<std::string>());
            if (!s.isEmpty())
                t._entries.emplace_back(QString::fromStdString(it.key()), s);
        }
    }
    return t;
}

std::optional<QString> LocalizedText::resolve(const std::optional<QString> &language) const
{
    if (_entries.empty())
        return std::nullopt;
    auto find = [this](const QString &key) -> std::optional<QString> {
        for (const auto &[k, v] : _entries)
            if (k == key)
                return v;
        return std::nullopt;
    };
    // Example: with entries {"fa": "x", "en": "y"}, "de" and no language both resolve to "y", and
    // "fa" to "x". A lone "_" entry answers every language through the front fallback.
    if (language)
        if (auto v = find(*language))
            return v;
    if (auto v = find(QStringLiteral("en")))
        return v;
    return _entries.front().second;
}

nlohmann::ordered_json LocalizedText::toJson() const
{
    if (_entries.empty())
        return nullptr;
    // Only the lone "_" entry goes back out as a plain string, so fromJson(toJson()) round-trips.
    // A single "fa" entry stays an object.
    if (isSingleLanguage())
        return _entries.front().second.toStdString();
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const auto &[k, v] : _entries)
        o[k.toStdString()] = v.toStdString();
    return o;
}

// Lists only the language keys, never the texts themselves.
QString LocalizedText::toString() const
{
    QStringList keys;
    for (const auto &e : _entries)
        keys << e.first;
    return QStringLiteral("LocalizedText(") + keys.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace korvel
