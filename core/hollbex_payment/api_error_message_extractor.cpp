/*
 * Pulls the texts a user should read out of parsed JSON answers from the account backend, wherever
 * they sit. collect walks any value recursively into a trimmed list without repeats, and prefers
 * the "_localized" form of "error" and "message". serverResponseMessage and mapMessage each pick
 * one message by a fixed key order, then fall back to collect over "errors". collectInputErrors
 * renders the per-field entries found under any "error_inputs" array at any depth. textOf turns
 * any JSON value into text, so a value that is not a string still yields something to show.
 */
#include "hollbex_payment/api_error_message_extractor.h"

namespace korvel {

namespace {

using Json = ApiErrorMessageExtractor::Json;

bool isBlank(const QString &s) { return s.trimmed().isEmpty(); }

// Trims before the duplicate check, so " a " and "a" are one entry; texts that are blank after
// trimming are dropped.
void addText(const QString &text, QStringList &list)
{
    const QString t = text.trimmed();
    if (!t.isEmpty() && !list.contains(t))
        list.append(t);
}

void collectLocalizedOrRaw(const Json &object, const char *key, QStringList &list)
{
    // For key "error" this reads "error_localized" first. A localized value that is not a string,
    // or is blank after trimming, falls back to the raw key, so an empty translation never hides
    // the raw message.
    const std::string localized = std::string(key) + "_localized";
    if (object.contains(localized) && object[localized].is_string()
        && !isBlank(QString::fromStdString(object[localized].get<std::string>()))) {
        ApiErrorMessageExtractor::collect(object[localized], list);
        return;
    }
    if (object.contains(key))
        ApiErrorMessageExtractor::collect(object[key], list);
}

// The first non-empty text form among the given keys; absent and null fields are skipped.
QString firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (!object.contains(key) || object[key].is_null())
            continue;
        const QString text = ApiErrorMessageExtractor::textOf(object[key]);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// A bare string item comes back trimmed. An object item joins its first non-blank name and
// message, e.g. {"field":"mobile","msg":"required"} gives "mobile: required"; with only one of
// them it returns that one. Any other kind gives empty.
QString renderInputError(const Json &item)
{
    if (item.is_string()) {
        const QString t = QString::fromStdString(item.get<std::string>());
        return isBlank(t) ? QString() : t.trimmed();
    }
    if (!item.is_object())
        return {};
    const auto firstNonBlank = [&](std::initializer_list<const char *> keys) {
        for (const char *key : keys)
            if (item.contains(key) && item[key].is_string()) {
                const QString t = QString::fromStdString(item[key].get<std::string>());
                if (!isBlank(t))
                    return t.trimmed();
            }
        return QString();
    };
    const QString field = firstNonBlank({"field", "name", "key", "param", "input"});
    const QString message = firstNonBlank({"message", "error", "msg", "description"});
    if (!field.isEmpty() && !message.isEmpty())
        return field + QStringLiteral(": ") + message;
    return field.isEmpty() ? message : field;
}

// Recurses through every nested object and array, not only the top level, so error_inputs lists
// under "response" or inside array elements are all found, in document order and without repeats.
void searchInputErrors(const Json &value, QStringList &out)
{
    if (value.is_array()) {
        for (const Json &e : value)
            searchInputErrors(e, out);
        return;
    }
    if (!value.is_object())
        return;
    if (value.contains("error_inputs") && value["error_inputs"].is_array())
        for (const Json &item : value["error_inputs"]) {
            const QString rendered = renderInputError(item);
            if (!rendered.isEmpty() && !out.contains(rendered))
                out.append(rendered);
        }
    for (const auto &[key, v] : value.items())
        if (v.is_object() || v.is_array())
            searchInputErrors(v, out);
}

} // namespace

QString ApiErrorMessageExtractor::textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // A compact dump that replaces invalid UTF-8 instead of throwing, so every value yields text.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void ApiErrorMessageExtractor::collect(const Json &value, QStringList &list)
{
    // A discarded value, from a lenient parse that failed, adds nothing, just as null does.
    if (value.is_null() || value.is_discarded())
        return;
    if (value.is_string()) {
        addText(QString::fromStdString(value.get<std::string>()), list);
        return;
    }
    if (value.is_array()) {
        for (const Json &e : value)
            collect(e, list);
        return;
    }
    if (value.is_object()) {
        // The known keys are read in this order: error, message, errors, response.
        const qsizetype before = list.size();
        collectLocalizedOrRaw(value, "error", list);
        collectLocalizedOrRaw(value, "message", list);
        if (value.contains("errors"))
            collect(value["errors"], list);
        if (value.contains("response"))
            collect(value["response"], list);
        // Scanning every field happens only when the list is still empty, so an object whose known
        // keys held nothing still gives its other texts. A list that already held texts on entry
        // also stops here.
        if (list.size() > before || !list.isEmpty())
            return;
        for (const auto &[key, v] : value.items())
            collect(v, list);
        return;
    }
    // Numbers and booleans are appended as their JSON text, without trimming and without the
    // duplicate check.
    list.append(textOf(value));
}

QStringList ApiErrorMessageExtractor::collectInputErrors(const Json &value)
{
    QStringList out;
    searchInputErrors(value, out);
    return out;
}

QString ApiErrorMessageExtractor::serverResponseMessage(const Json &body)
{
    // An empty string body skips the object branch and reaches textOf, which returns it empty.
    if (body.is_string()) {
        const QString text = QString::fromStdString(body.get<std::string>());
        if (!text.isEmpty())
            return text;
    }
    if (body.is_object()) {
        // Here "detail" comes before "title"; mapMessage reads them the other way round.
        const QString first =
            firstText(body, {"error_localized", "message_localized", "error", "message", "detail", "title"});
        if (!first.isEmpty())
            return first;
        // Only one of the two keys is searched: "errors" whenever it is present, even if it yields
        // nothing.
        if (body.contains("errors")) {
            QStringList found;
            collect(body["errors"], found);
            if (!found.isEmpty())
                return found.join(QStringLiteral(" | "));
        } else if (body.contains("error")) {
            QStringList found;
            collect(body["error"], found);
            if (!found.isEmpty())
                return found.join(QStringLiteral(" | "));
        }
    }
    // A null body, meaning no response bytes, gets a fixed English text; any other body is shown
    // in its text form.
    if (body.is_null())
        return QStringLiteral("There is a problem.");
    return textOf(body);
}

QString ApiErrorMessageExtractor::mapMessage(const Json &object)
{
    if (!object.is_object())
        return {};
    QString first = firstText(object, {"error_localized", "message_localized", "error", "message", "title", "detail"});
    // A plain-string "response" counts only when none of the keyed fields gave text.
    if (first.isEmpty() && object.contains("response") && object["response"].is_string())
        first = QString::fromStdString(object["response"].get<std::string>());
    if (!first.isEmpty())
        return first;
    // Unlike serverResponseMessage, an "errors" that is present and not null ends the search here,
    // even when collect finds nothing and the result is empty.
    if (object.contains("errors") && !object["errors"].is_null()) {
        QStringList found;
        collect(object["errors"], found);
        return found.join(QStringLiteral(" | "));
    }
    // A nested "response" object is searched by the same rule, one level at a time.
    if (object.contains("response") && object["response"].is_object())
        return mapMessage(object["response"]);
    return {};
}

} // namespace korvel
