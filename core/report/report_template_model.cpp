/*
 * Reads a report template's JSON description into ReportTemplateModel and its filter parameters,
 * and writes them back to JSON. The helpers in the anonymous namespace treat a missing key and a
 * null value alike, returning a fallback. A value of the wrong type throws
 * ReportTemplateFormatError naming the key. ReportFilterParam::fromJson picks the concrete kind
 * from the "type" string, reads the fields every kind shares, then calls the kind's readKind for
 * its own keys; toJson mirrors this through writeKind. Filter texts are resolved to the interface
 * language when parsed, while the model's title and section stay localized until title(),
 * section() or toRenderJson() resolve them.
 */
#include "report/report_template_model.h"

#include <cmath>

namespace korvel {

using Json = nlohmann::ordered_json;

namespace {

// Always throws; a message reads like: Report template description: "mask" must be a string.
[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw ReportTemplateFormatError(std::string("Report template description: \"") + key + "\" must be " + expected);
}

// A key holding null counts as absent, so callers give it the same fallback as a missing key.
bool present(const Json &o, const char *key) { return o.contains(key) && !o.at(key).is_null(); }

// A number or boolean under the key is not converted to text; it throws.
QString str(const Json &o, const char *key, const QString &fallback = QString())
{
    if (!present(o, key))
        return fallback;
    if (!o.at(key).is_string())
        wrongType(key, "a string");
    return QString::fromStdString(o.at(key).get<std::string>());
}

// Distinguishes absent from empty text; a present value still goes through str, so a wrong type
// throws.
std::optional<QString> optStr(const Json &o, const char *key)
{
    if (!present(o, key))
        return std::nullopt;
    return str(o, key);
}

bool boolean(const Json &o, const char *key, bool fallback)
{
    if (!present(o, key))
        return fallback;
    if (!o.at(key).is_boolean())
        wrongType(key, "a boolean");
    return o.at(key).get<bool>();
}

// Accepts integer and floating JSON numbers alike and returns them as double.
std::optional<double> optNumber(const Json &o, const char *key)
{
    if (!present(o, key))
        return std::nullopt;
    if (!o.at(key).is_number())
        wrongType(key, "a number");
    return o.at(key).get<double>();
}

// Truncates toward zero, so 2.9 reads as 2 and -2.9 as -2; a fractional value is not an error.
std::optional<qint64> optInteger(const Json &o, const char *key)
{
    const auto n = optNumber(o, key);
    if (!n)
        return std::nullopt;
    return qint64(std::trunc(*n));
}

// A single non-string element rejects the whole list, not just that element.
QStringList strings(const Json &o, const char *key)
{
    QStringList out;
    if (!present(o, key))
        return out;
    if (!o.at(key).is_array())
        wrongType(key, "a list of strings");
    for (const Json &v : o.at(key)) {
        if (!v.is_string())
            wrongType(key, "a list of strings");
        out << QString::fromStdString(v.get<std::string>());
    }
    return out;
}

// The static empty array lets callers loop over a missing list without a check; the returned
// reference is into o otherwise, so it lives only as long as o.
const Json &list(const Json &o, const char *key)
{
    static const Json empty = Json::array();
    if (!present(o, key))
        return empty;
    if (!o.at(key).is_array())
        wrongType(key, "a list");
    return o.at(key);
}

// "what" names the list or key the value came from, so the error message points at it.
const Json &object(const Json &v, const char *what)
{
    if (!v.is_object())
        wrongType(what, "an object");
    return v;
}

// An empty optional writes no key at all, so the output omits the key rather than storing null.
void putOpt(Json &o, const char *key, const std::optional<QString> &v)
{
    if (v)
        o[key] = v->toStdString();
}

// Language objects among the texts become plain texts in the current language, all the way down
// the option lists, so the kinds read plain strings only.
void resolveTexts(Json &o, const QString &language)
{
    // A language object with no text for the language becomes null, which str later treats as
    // absent, so such a title reads as the empty string.
    for (const char *key : {"title", "hint", "validation_error"}) {
        if (o.contains(key) && o[key].is_object()) {
            const auto text = LocalizedText::fromJson(o[key]).resolve(language);
            o[key] = text ? Json(text->toStdString()) : Json(nullptr);
        }
    }
    // Recursing through "items" reaches option objects and, for radio groups, the filter params
    // nested inside options, so nested params arrive already resolved.
    if (o.contains("items") && o["items"].is_array())
        for (Json &item : o["items"])
            if (item.is_object())
                resolveTexts(item, language);
}

} // namespace

// Gives the same names fromJson accepts, so toJson output parses back to the same kind; a value
// outside the enum yields an empty string.
QString reportFilterTypeWire(ReportFilterType type)
{
    switch (type) {
    case ReportFilterType::groupCheckbox: return QStringLiteral("group_checkbox");
    case ReportFilterType::groupRadio: return QStringLiteral("group_radio");
    case ReportFilterType::numeric: return QStringLiteral("numeric");
    case ReportFilterType::datePicker: return QStringLiteral("datepicker");
    case ReportFilterType::list: return QStringLiteral("list");
    case ReportFilterType::textFieldInput: return QStringLiteral("textfield_input");
    case ReportFilterType::switchToggle: return QStringLiteral("switch");
    }
    return QString();
}

std::shared_ptr<ReportFilterParam> ReportFilterParam::fromJson(const Json &input, const LocaleProvider &localeProvider)
{
    // Works on a copy, so resolving texts never changes the caller's JSON.
    Json json = object(input, "filter_params");
    if (localeProvider)
        resolveTexts(json, localeProvider());
    // A missing type becomes null and a non-string is dumped as JSON, so the error reads e.g.
    // "Unknown ReportFilterType: null" or "... 5".
    const Json typeValue = json.contains("type") ? json["type"] : Json(nullptr);
    const QString wire = typeValue.is_string() ? QString::fromStdString(typeValue.get<std::string>())
                                                : QString::fromStdString(typeValue.dump());
    std::shared_ptr<ReportFilterParam> p;
    ReportFilterType type{};
    if (wire == QLatin1String("group_checkbox") && typeValue.is_string())
        p = std::make_shared<ReportFilterGroupCheckboxParam>(), type = ReportFilterType::groupCheckbox;
    else if (wire == QLatin1String("group_radio") && typeValue.is_string())
        p = std::make_shared<ReportFilterGroupRadioParam>(), type = ReportFilterType::groupRadio;
    else if (wire == QLatin1String("numeric") && typeValue.is_string())
        p = std::make_shared<ReportFilterNumericParam>(), type = ReportFilterType::numeric;
    else if (wire == QLatin1String("datepicker") && typeValue.is_string())
        p = std::make_shared<ReportFilterDatePickerParam>(), type = ReportFilterType::datePicker;
    else if (wire == QLatin1String("list") && typeValue.is_string())
        p = std::make_shared<ReportFilterListParam>(), type = ReportFilterType::list;
    else if (wire == QLatin1String("textfield_input") && typeValue.is_string())
        p = std::make_shared<ReportFilterTextFieldParam>(), type = ReportFilterType::textFieldInput;
    else if (wire == QLatin1String("switch") && typeValue.is_string())
        p = std::make_shared<ReportFilterSwitchParam>(), type = ReportFilterType::switchToggle;
    else
        throw ReportTemplateFormatError(("Unknown ReportFilterType: " + wire).toStdString());
    // The kind is fixed first so the shared fields land on the right subclass; a missing id or
    // title becomes an empty string.
    p->type = type;
    p->id = str(json, "id");
    p->title = str(json, "title");
    p->required = boolean(json, "required", false);
    p->componentArgs = optStr(json, "component_args");
    p->icon = optStr(json, "icon");
    p->validationRegex = optStr(json, "validation_regex");
    p->validationError = optStr(json, "validation_error");
    // Virtual dispatch hands the same resolved JSON to the chosen kind for its own keys.
    p->readKind(json);
    return p;
}

Json ReportFilterParam::toJson() const
{
    Json o = Json::object();
    o["id"] = id.toStdString();
    // The type is written from the enum, not echoed from the input.
    o["type"] = reportFilterTypeWire(type).toStdString();
    o["title"] = title.toStdString();
    o["required"] = required;
    putOpt(o, "component_args", componentArgs);
    putOpt(o, "icon", icon);
    putOpt(o, "validation_regex", validationRegex);
    putOpt(o, "validation_error", validationError);
    writeKind(o);
    return o;
}

void ReportFilterGroupCheckboxParam::readKind(const Json &json)
{
    for (const Json &item : list(json, "items")) {
        const Json &o = object(item, "items");
        ReportFilterCheckboxOption opt;
        opt.id = str(o, "id");
        // Without a value (or with null) the option's value falls back to its id.
        opt.value = str(o, "value", opt.id);
        opt.title = str(o, "title");
        opt.checked = boolean(o, "checked", false);
        items.push_back(opt);
    }
}
void ReportFilterGroupCheckboxParam::writeKind(Json &json) const
{
    Json arr = Json::array();
    for (const auto &i : items)
        arr.push_back(Json{{"id", i.id.toStdString()}, {"value", i.value.toStdString()}, {"title", i.title.toStdString()},
                           {"checked", i.checked}});
    json["items"] = arr;
}

void ReportFilterGroupRadioParam::readKind(const Json &json)
{
    for (const Json &item : list(json, "items")) {
        const Json &o = object(item, "items");
        ReportFilterRadioOption opt;
        opt.id = str(o, "id");
        // Same fallback as checkbox options; nested params are parsed with no locale provider
        // passed because the parent's resolveTexts has already resolved their texts.
        opt.value = present(o, "value") ? str(o, "value") : opt.id;
        opt.title = str(o, "title");
        opt.checked = boolean(o, "checked", false);
        for (const Json &nested : list(o, "items"))
            opt.items.push_back(ReportFilterParam::fromJson(nested));
        items.push_back(opt);
    }
}
void ReportFilterGroupRadioParam::writeKind(Json &json) const
{
    Json arr = Json::array();
    for (const auto &i : items) {
        Json nested = Json::array();
        for (const auto &n : i.items)
            nested.push_back(n->toJson());
        arr.push_back(Json{{"id", i.id.toStdString()}, {"value", i.value.toStdString()}, {"title", i.title.toStdString()},
                           {"checked", i.checked}, {"items", nested}});
    }
    json["items"] = arr;
}

void ReportFilterNumericParam::readKind(const Json &json)
{
    hasFloating = boolean(json, "has_floating", false);
    defaultValue = optNumber(json, "default_value");
    // The mask defaults to "%s" when absent.
    mask = str(json, "mask", QStringLiteral("%s"));
}
void ReportFilterNumericParam::writeKind(Json &json) const
{
    json["has_floating"] = hasFloating;
    if (defaultValue)
        json["default_value"] = *defaultValue;
    json["mask"] = mask.toStdString();
}

void ReportFilterDatePickerParam::readKind(const Json &json)
{
    // Date chips are shown unless the description sets false.
    hasDateChipsSuggestion = boolean(json, "has_date_chips_suggestion", true);
    dateFromDefaultValue = optStr(json, "date_from_default_value");
    dateToDefaultValue = optStr(json, "date_to_default_value");
}
void ReportFilterDatePickerParam::writeKind(Json &json) const
{
    json["has_date_chips_suggestion"] = hasDateChipsSuggestion;
    putOpt(json, "date_from_default_value", dateFromDefaultValue);
    putOpt(json, "date_to_default_value", dateToDefaultValue);
}

void ReportFilterListParam::readKind(const Json &json)
{
    for (const Json &item : list(json, "items")) {
        const Json &o = object(item, "items");
        ReportFilterListOption opt;
        opt.value = str(o, "value");
        opt.title = str(o, "title");
        // An absent index reads as 0, so options without one all share index 0.
        opt.index = optInteger(o, "index").value_or(0);
        opt.selected = boolean(o, "selected", false);
        items.push_back(opt);
    }
    query = optStr(json, "query");
    allowSelectAll = boolean(json, "allow_select_all", false);
    multiple = boolean(json, "multiple", false);
    // Search is on unless the description turns it off; the other flags default to off.
    searchEnabled = boolean(json, "search_enabled", true);
    // Zero stands for an absent bound here, and toJson always writes both bounds back.
    minSelection = optInteger(json, "min_selection").value_or(0);
    maxSelection = optInteger(json, "max_selection").value_or(0);
    subtitle = optStr(json, "subtitle");
}
void ReportFilterListParam::writeKind(Json &json) const
{
    Json arr = Json::array();
    for (const auto &i : items)
        arr.push_back(Json{{"value", i.value.toStdString()}, {"title", i.title.toStdString()}, {"index", i.index},
                           {"selected", i.selected}});
    json["items"] = arr;
    putOpt(json, "query", query);
    json["allow_select_all"] = allowSelectAll;
    json["multiple"] = multiple;
    json["search_enabled"] = searchEnabled;
    json["min_selection"] = minSelection;
    json["max_selection"] = maxSelection;
    putOpt(json, "subtitle", subtitle);
}

void ReportFilterTextFieldParam::readKind(const Json &json)
{
    // An absent default becomes an empty string, and toJson always writes it back.
    defaultValue = str(json, "default_value");
    hint = optStr(json, "hint");
    maxLength = optInteger(json, "max_length");
}
void ReportFilterTextFieldParam::writeKind(Json &json) const
{
    json["default_value"] = defaultValue.toStdString();
    putOpt(json, "hint", hint);
    // An absent max_length is omitted from the output rather than written as zero.
    if (maxLength)
        json["max_length"] = *maxLength;
}

void ReportFilterSwitchParam::readKind(const Json &json) { defaultValue = boolean(json, "default_value", false); }
void ReportFilterSwitchParam::writeKind(Json &json) const { json["default_value"] = defaultValue; }

// Kept locale provider is consulted later by title() and section(), so they follow the language at
// call time.
ReportTemplateModel ReportTemplateModel::fromJson(const Json &json, const LocaleProvider &localeProvider)
{
    if (!json.is_object())
        throw ReportTemplateFormatError("Report template description is not a JSON object");
    ReportTemplateModel m;
    m.localeProvider = localeProvider;
    // Unlike most keys, id has no fallback: missing, null or non-string all throw.
    if (!json.contains("id") || !json.at("id").is_string())
        throw ReportTemplateFormatError("Report template description: \"id\" must be a string");
    m.id = QString::fromStdString(json.at("id").get<std::string>());
    // A present title or section is handed to LocalizedText as is, including null.
    if (json.contains("title"))
        m.titleText = LocalizedText::fromJson(json.at("title"));
    if (json.contains("section"))
        m.sectionText = LocalizedText::fromJson(json.at("section"));
    m.categories = strings(json, "categories");
    m.papers = strings(json, "papers");
    m.fonts = strings(json, "fonts");
    // Each export needs both title and key as strings; null is rejected here though str alone
    // would accept it as absent.
    for (const Json &e : list(json, "exports")) {
        const Json &o = object(e, "exports");
        if (!o.contains("title") || !o.at("title").is_string() || !o.contains("key") || !o.at("key").is_string())
            throw ReportTemplateFormatError("Report template description: an export needs \"title\" and \"key\"");
        m.exports.push_back({str(o, "title"), str(o, "key")});
    }
    m.maxRecords = optInteger(json, "max_records");
    m.minAppVersion = optStr(json, "min_app_version");
    // Templates without an order get 1000.
    m.displayOrder = optInteger(json, "display_order").value_or(1000);
    // A null blog counts as no blog, leaving the optional empty.
    if (present(json, "blog")) {
        const Json &b = object(json.at("blog"), "blog");
        ReportBlogModel blog;
        blog.images = strings(b, "images");
        if (b.contains("description"))
            blog.description = LocalizedText::fromJson(b.at("description"));
        m.blog = blog;
    }
    // Filter params are resolved with the language current at load time; reloading is needed for
    // them to follow a later language change.
    for (const Json &f : list(json, "filter_params"))
        m.filterParams.push_back(ReportFilterParam::fromJson(f, localeProvider));
    m.icon = optStr(json, "icon");
    return m;
}

QString ReportTemplateModel::title() const
{
    // With no provider, resolve gets no language and picks its own text; a title with no text
    // becomes an empty string.
    const auto lang = localeProvider ? std::optional<QString>(localeProvider()) : std::nullopt;
    return titleText.resolve(lang).value_or(QString());
}

std::optional<QString> ReportTemplateModel::section() const
{
    // An empty section gives nullopt; a non-empty one can still give nullopt if resolve finds no
    // text.
    if (sectionText.isEmpty())
        return std::nullopt;
    const auto lang = localeProvider ? std::optional<QString>(localeProvider()) : std::nullopt;
    return sectionText.resolve(lang);
}

Json ReportTemplateModel::toJson() const
{
    auto toArray = [](const QStringList &l) {
        Json a = Json::array();
        for (const QString &s : l)
            a.push_back(s.toStdString());
        return a;
    };
    Json o = Json::object();
    o["id"] = id.toStdString();
    // The title is always written, even when empty, while section is written only when it has
    // entries.
    o["title"] = titleText.toJson();
    if (sectionText.isNotEmpty())
        o["section"] = sectionText.toJson();
    o["categories"] = toArray(categories);
    o["papers"] = toArray(papers);
    o["fonts"] = toArray(fonts);
    Json ex = Json::array();
    for (const auto &e : exports)
        ex.push_back(Json{{"title", e.title.toStdString()}, {"key", e.key.toStdString()}});
    o["exports"] = ex;
    if (maxRecords)
        o["max_records"] = *maxRecords;
    putOpt(o, "min_app_version", minAppVersion);
    o["display_order"] = displayOrder;
    if (blog) {
        Json b = Json::object();
        b["images"] = toArray(blog->images);
        if (blog->description.isNotEmpty()) {
            Json d = Json::object();
            // The description is written key by key from its entries into a language-to-text
            // object.
            for (const auto &[k, v] : blog->description.entries())
                d[k.toStdString()] = v.toStdString();
            b["description"] = d;
        }
        o["blog"] = b;
    }
    Json fp = Json::array();
    for (const auto &p : filterParams)
        fp.push_back(p->toJson());
    o["filter_params"] = fp;
    putOpt(o, "icon", icon);
    return o;
}

// The same JSON as toJson, but title and section become plain text in the current language for the
// render context; an unresolved section becomes an empty string.
Json ReportTemplateModel::toRenderJson() const
{
    Json o = toJson();
    o["title"] = title().toStdString();
    if (sectionText.isNotEmpty())
        o["section"] = section().value_or(QString()).toStdString();
    return o;
}

} // namespace korvel
