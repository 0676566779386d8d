#pragma once
// Reading the loosely typed answers of the backend: a field that is not there, or not of the
// expected kind, counts as absent.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvel {

// The member `key` of `object` when it is a text; none otherwise (also when `object` is no object).
inline std::optional<QString> textField(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string &>());
}

} // namespace korvel
