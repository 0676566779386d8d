/*
 * Converts print settings between structs and JSON and builds edited copies of them. The settings
 * are business profiles with three payment lines each, a font size, and whether the date and time
 * are printed. Reading is forgiving: a missing key or one of the wrong JSON type falls back to an
 * empty string, the struct's default or a fixed default instead of being rejected. Font sizes
 * travel as lower-case names. The copy helpers return changed copies and leave the original
 * untouched, and defaultRecord builds a starting configuration with two profiles.
 */
#include "report/report_print_config.h"

namespace korvel {

using Json = nlohmann::ordered_json;

namespace {

QString text(const Json &o, const char *key)
{
    // A missing key, a non-string value and a non-object input all give an empty QString, so
    // callers cannot tell an absent field from "".
    if (!o.is_object() || !o.contains(key) || !o.at(key).is_string())
        return QString();
    return QString::fromStdString(o.at(key).get<std::string>());
}

bool flag(const Json &o, const char *key, bool fallback)
{
    // Only a real JSON true or false counts; the string "true" or the number 1 gives the fallback.
    if (!o.is_object() || !o.contains(key) || !o.at(key).is_boolean())
        return fallback;
    return o.at(key).get<bool>();
}

} // namespace

QString reportFontSizeWire(ReportFontSize size)
{
    switch (size) {
    case ReportFontSize::small: return QStringLiteral("small");
    case ReportFontSize::medium: return QStringLiteral("medium");
    case ReportFontSize::large: return QStringLiteral("large");
    }
    // Reached only for a value outside the three cases, such as a cast integer, which is written
    // as "medium".
    return QStringLiteral("medium");
}

ReportFontSize reportFontSizeFromJson(const std::optional<QString> &t)
{
    // The comparison is exact and case-sensitive: "Small", an empty optional or any other text all
    // read as medium.
    if (t == QLatin1String("small"))
        return ReportFontSize::small;
    if (t == QLatin1String("large"))
        return ReportFontSize::large;
    return ReportFontSize::medium;
}

PrintPaymentInfo PrintPaymentInfo::fromJson(const Json &json)
{
    // Each line is read on its own, so a payment object with only line1 keeps the other two empty.
    return {text(json, "line1"), text(json, "line2"), text(json, "line3")};
}

Json PrintPaymentInfo::toJson() const
{
    Json o = Json::object();
    o["line1"] = line1.toStdString();
    o["line2"] = line2.toStdString();
    o["line3"] = line3.toStdString();
    return o;
}

PrintPaymentInfo PrintPaymentInfo::copyWith(std::optional<QString> l1, std::optional<QString> l2, std::optional<QString> l3) const
{
    // An unset argument keeps the current line; copyWith(std::nullopt, "x", std::nullopt) changes
    // only line2.
    return {l1.value_or(line1), l2.value_or(line2), l3.value_or(line3)};
}

PrintFontConfig PrintFontConfig::fromJson(const Json &json)
{
    // A missing or non-string size gives the default config, while an unknown string reads as
    // medium.
    if (!json.is_object() || !json.contains("size") || !json.at("size").is_string())
        return {};
    return {reportFontSizeFromJson(QString::fromStdString(json.at("size").get<std::string>()))};
}

Json PrintFontConfig::toJson() const
{
    Json o = Json::object();
    o["size"] = reportFontSizeWire(size).toStdString();
    return o;
}

PrintBusinessProfile PrintBusinessProfile::fromJson(const Json &json)
{
    PrintBusinessProfile p;
    // id is read only when it is numeric; otherwise it keeps the struct's default.
    if (json.is_object() && json.contains("id") && json.at("id").is_number())
        p.id = json.at("id").get<qint64>();
    p.profileName = text(json, "profile_name");
    p.header = text(json, "header");
    p.stampMediaId = text(json, "stamp_media_id");
    p.signatureMediaId = text(json, "signature_media_id");
    p.logoMediaId = text(json, "logo_media_id");
    p.address = text(json, "address");
    p.tel = text(json, "tel");
    p.footer = text(json, "footer");
    // payment is replaced only when it is an object; otherwise the default payment stays.
    if (json.is_object() && json.contains("payment") && json.at("payment").is_object())
        p.payment = PrintPaymentInfo::fromJson(json.at("payment"));
    return p;
}

Json PrintBusinessProfile::toJson() const
{
    Json o = Json::object();
    // Every field is written, including the media ids and payment, so fromJson reads the same
    // profile back.
    o["id"] = id;
    o["profile_name"] = profileName.toStdString();
    o["header"] = header.toStdString();
    o["stamp_media_id"] = stampMediaId.toStdString();
    o["signature_media_id"] = signatureMediaId.toStdString();
    o["logo_media_id"] = logoMediaId.toStdString();
    o["address"] = address.toStdString();
    o["tel"] = tel.toStdString();
    o["footer"] = footer.toStdString();
    o["payment"] = payment.toJson();
    return o;
}

PrintBusinessProfile PrintBusinessProfile::copyWith(const Changes &c) const
{
    // Only the text fields and payment can change here; id and the three media ids are carried
    // over from *this.
    PrintBusinessProfile p = *this;
    p.profileName = c.profileName.value_or(profileName);
    p.header = c.header.value_or(header);
    p.address = c.address.value_or(address);
    p.tel = c.tel.value_or(tel);
    p.footer = c.footer.value_or(footer);
    p.payment = c.payment.value_or(payment);
    return p;
}

ReportPrintConfig ReportPrintConfig::fromJson(const Json &json)
{
    ReportPrintConfig c;
    // Profiles keep their array order, and an element that is not an object still adds a default
    // profile.
    if (json.is_object() && json.contains("profiles") && json.at("profiles").is_array())
        for (const Json &p : json.at("profiles"))
            c.profiles.push_back(PrintBusinessProfile::fromJson(p));
    // font_config is passed on whatever its type; a value that is not an object yields the default
    // font config.
    if (json.is_object() && json.contains("font_config"))
        c.fontConfig = PrintFontConfig::fromJson(json.at("font_config"));
    // When a key is missing or not a boolean, the date is shown and the time is hidden.
    c.hasDate = flag(json, "has_date", true);
    c.hasTime = flag(json, "has_time", false);
    return c;
}

Json ReportPrintConfig::toJson() const
{
    Json o = Json::object();
    Json arr = Json::array();
    for (const auto &p : profiles)
        arr.push_back(p.toJson());
    o["profiles"] = arr;
    o["font_config"] = fontConfig.toJson();
    o["has_date"] = hasDate;
    o["has_time"] = hasTime;
    return o;
}

PrintBusinessProfile ReportPrintConfig::activeProfile() const
{
    if (profiles.empty())
        return {};
    // The profile with id 0 wins wherever it sits; for example, ids [3, 0, 1] pick the second, and
    // with no id 0 the first is used.
    for (const auto &p : profiles)
        if (p.id == 0)
            return p;
    return profiles.front();
}

ReportPrintConfig ReportPrintConfig::copyWith(std::optional<std::vector<PrintBusinessProfile>> newProfiles,
                                              std::optional<PrintFontConfig> newFontConfig, std::optional<bool> newHasDate,
                                              std::optional<bool> newHasTime) const
{
    ReportPrintConfig c = *this;
    // A given list replaces the profiles wholesale; an empty vector clears them.
    if (newProfiles)
        c.profiles = std::move(*newProfiles);
    c.fontConfig = newFontConfig.value_or(fontConfig);
    c.hasDate = newHasDate.value_or(hasDate);
    c.hasTime = newHasTime.value_or(hasTime);
    return c;
}

ReportPrintConfig ReportPrintConfig::withProfile(qint64 profileId,
                                                 const std::function<PrintBusinessProfile(const PrintBusinessProfile &)> &update) const
{
    ReportPrintConfig c = *this;
    // Every profile with a matching id is updated, so duplicate ids all change; with no match, the
    // copy is returned unchanged.
    for (auto &p : c.profiles)
        if (p.id == profileId)
            p = update(p);
    return c;
}

ReportPrintConfig ReportPrintConfig::defaultRecord()
{
    PrintBusinessProfile p;
    // Both default profiles share these texts and the payment lines, and differ only in id and
    // name.
    p.header = QStringLiteral("عبارت دلخواه شما");
    p.address = QStringLiteral("تهران میدان آزادی پلاک 1");
    p.tel = QStringLiteral("09112223344");
    p.footer = QStringLiteral("با تشکر از شما");
    p.payment = {QStringLiteral("شماره کارت : 8888-7777-6666-5555"), QStringLiteral("شماره حساب : 01-1234567-200-100"),
                 QStringLiteral("شماره شبا : IR502000000000000000")};
    PrintBusinessProfile one = p, two = p;
    // Id 0 makes this first profile the one activeProfile returns.
    one.id = 0;
    one.profileName = QStringLiteral("پروفایل یک");
    two.id = 1;
    two.profileName = QStringLiteral("پروفایل دو");
    ReportPrintConfig c;
    c.profiles = {one, two};
    c.hasDate = true;
    // The default record prints the time as well, unlike fromJson's fallback for a missing
    // has_time.
    c.hasTime = true;
    return c;
}

Json PrintProfileModel::toJson() const
{
    Json o = Json::object();
    o["id"] = id.toStdString();
    o["name"] = name.toStdString();
    o["paper"] = paper.toStdString();
    o["font"] = font.toStdString();
    // The size is written with the same wire names that PrintFontConfig uses.
    o["fontSize"] = reportFontSizeWire(fontSize).toStdString();
    return o;
}

} // namespace korvel
