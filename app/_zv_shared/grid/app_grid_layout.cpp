/*
 * Converts a grid's column layout to and from a JSON object keyed by field, and implements the two
 * layout stores. toJson writes one entry per column in list order; fromJson reads the entries
 * back, keeps defaults for any member that is missing or of the wrong type, then orders the
 * columns by their stored position. The memory store keeps the text in a hash, while the
 * preference store goes through KorvelGlobal and turns a failed read into no layout.
 */
#include "_zv_shared/grid/app_grid_layout.h"

#include <nlohmann/json.hpp>

#include "global/korvel_global.h"
#include "logger/zv_logger.h"

namespace korvel {

QString appGridFrozenName(AppGridFrozen frozen)
{
    // The none case and any value outside the three enumerators fall through to "none".
    switch (frozen) {
    case AppGridFrozen::start:
        return QStringLiteral("start");
    case AppGridFrozen::end:
        return QStringLiteral("end");
    case AppGridFrozen::none:
        break;
    }
    return QStringLiteral("none");
}

AppGridFrozen appGridFrozenFromName(const QString &name)
{
    // Matching is exact and case-sensitive; every other name, including "none" and an empty one,
    // gives none, so the three names round-trip with appGridFrozenName.
    if (name == QLatin1String("start"))
        return AppGridFrozen::start;
    if (name == QLatin1String("end"))
        return AppGridFrozen::end;
    return AppGridFrozen::none;
}

const AppGridColumnState *AppGridColumnLayout::find(const QString &field) const
{
    // Linear scan that returns the first column with the field; the pointer points into columns,
    // so it is valid only while that list is not changed.
    for (const auto &c : columns)
        if (c.field == field)
            return &c;
    return nullptr;
}

QString AppGridColumnLayout::toJson() const
{
    // ordered_json keeps insertion order, so the dump lists fields in display order; a duplicate
    // field overwrites the earlier entry under the same key.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const auto &c : columns) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["order"] = c.position;
        entry["width"] = c.width;
        entry["isHidden"] = c.hidden;
        entry["froze"] = appGridFrozenName(c.frozen).toStdString();
        root[c.field.toStdString()] = std::move(entry);
    }
    return QString::fromStdString(root.dump());
}

std::optional<AppGridColumnLayout> AppGridColumnLayout::fromJson(const QString &json)
{
    // With exceptions off, bad text gives a discarded value instead of a throw; valid JSON that is
    // not an object, such as an array, is rejected too.
    const auto root = nlohmann::ordered_json::parse(json.toStdString(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    AppGridColumnLayout layout;
    for (auto it = root.begin(); it != root.end(); ++it) {
        // Entries with an empty key or a non-object value are dropped; in kept entries, absent
        // members leave the defaults (position 0, width 0, shown, not frozen).
        if (it.key().empty() || !it.value().is_object())
            continue;
        const auto &v = it.value();
        AppGridColumnState s;
        s.field = QString::fromStdString(it.key());
        if (v.contains("order") && v["order"].is_number())
            s.position = v["order"].get<int>();
        if (v.contains("width") && v["width"].is_number())
            s.width = v["width"].get<double>();
        if (v.contains("isHidden") && v["isHidden"].is_boolean())
            s.hidden = v["isHidden"].get<bool>();
        if (v.contains("froze") && v["froze"].is_string())
            s.frozen = appGridFrozenFromName(QString::fromStdString(v["froze"].get<std::string>()));
        layout.columns.append(s);
    }
    // The stable sort keeps file order among equal positions: {"b":{"order":1},"a":{}} becomes a
    // (position 0) then b (position 1).
    std::stable_sort(layout.columns.begin(), layout.columns.end(),
                     [](const auto &a, const auto &b) { return a.position < b.position; });
    return layout;
}

std::optional<QString> MemoryGridLayoutStore::load(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryGridLayoutStore::save(const QString &key, const QString &json) { _values.insert(key, json); }

std::optional<QString> PreferenceGridLayoutStore::load(const QString &key) const
{
    try {
        return KorvelGlobal::gridLayout(key);
    } catch (const std::exception &e) {
        // A key of another type is treated as no layout; the grid's next save replaces it.
        ZvLogger::log(QStringLiteral("[WARN] [Grid] unreadable column layout"),
                      {{QStringLiteral("key"), key}, {QStringLiteral("error"), QString::fromUtf8(e.what())}});
        return std::nullopt;
    }
}

void PreferenceGridLayoutStore::save(const QString &key, const QString &json)
{
    KorvelGlobal::setGridLayout(key, json);
}

} // namespace korvel
