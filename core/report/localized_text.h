#pragma once
// A text in several languages, read from a report template's description: a plain string is a
// text without language (key "_"), an object maps language codes to texts.
#include <nlohmann/json.hpp>

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

class LocalizedText {
public:
    LocalizedText() = default;

    // Strings give {"_": text} (nothing when empty); objects keep their non-empty string members;
    // any other value is empty.
    static LocalizedText fromJson(const nlohmann::ordered_json &value);

    // The entry of the language when given and present, else "en", else the first entry.
    std::optional<QString> resolve(const std::optional<QString> &language = std::nullopt) const;

    bool isSingleLanguage() const { return _entries.size() == 1 && _entries.front().first == QLatin1String("_"); }
    bool isEmpty() const { return _entries.empty(); }
    bool isNotEmpty() const { return !_entries.empty(); }

    // Null when empty, the plain string when single-language, else the object.
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    const std::vector<std::pair<QString, QString>> &entries() const { return _entries; }

private:
    std::vector<std::pair<QString, QString>> _entries; // in the object's order
};

} // namespace korvel
