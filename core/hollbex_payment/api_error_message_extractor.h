#pragma once
// Finds the texts a user should read in an account answer or error, wherever the backend put them.
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace korvel {

class ApiErrorMessageExtractor {
public:
    using Json = nlohmann::ordered_json;

    // Adds every message found in value to list: texts trimmed, blanks and repeats skipped;
    // "error" and "message" prefer their "_localized" form.
    static void collect(const Json &value, QStringList &list);
    // The per-field input errors ("field: message") under every "error_inputs" list.
    static QStringList collectInputErrors(const Json &value);

    // The message of an answer whose body reports a non-zero status.
    static QString serverResponseMessage(const Json &body);
    // The first message of an object by the transport rule; empty when none.
    static QString mapMessage(const Json &object);

    // The text form of a JSON value: a string as it stands, anything else as compact JSON.
    static QString textOf(const Json &value);
};

} // namespace korvel
