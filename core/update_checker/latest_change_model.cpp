/*
 * Reads the what's-new asset for one language. The file path comes from a settable root or the
 * module folder, and the bytes are parsed as a JSON array. Each entry's title, lines and images
 * are resolved to the language. Any shape error is thrown inside the lambda and turned into a
 * failure result by catchToResult.
 */
#include "update_checker/latest_change_model.h"
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace korvel {

namespace {

QString &assetRoot()
{
    // Empty until setAssetRoot is called; until then assetPath uses moduleFolder.
    static QString root;
    return root;
}

QString textFor(const nlohmann::ordered_json &map, const std::string &lang, const char *what)
{
    // Every localized text is an object keyed by language code. For example {"en":"Fixes"} with
    // lang "fa" throws, and the message names the field.
    if (!map.is_object() || !map.contains(lang) || !map[lang].is_string())
        throw std::runtime_error(std::string("latest changes: ") + what + " has no text for \"" + lang + "\"");
    return QString::fromStdString(map[lang].get<std::string>());
}

QStringList textsFor(const nlohmann::ordered_json &entry, const char *key, const std::string &lang)
{
    QStringList out;
    const auto it = entry.find(key);
    // A missing list gives an empty result, but a member that is present and not an array throws.
    if (it == entry.end())
        return out;
    if (!it->is_array())
        throw std::runtime_error(std::string("latest changes: \"") + key + "\" is not a list");
    for (const auto &item : *it)
        out << textFor(item, lang, key);
    return out;
}

} // namespace

Result<QList<LatestChangeModel>> LatestChangeModel::listFromJson(const QByteArray &json, const QString &languageCode)
{
    return catchToResult([&] {
        const auto doc = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size());
        if (!doc.is_array())
            throw std::runtime_error("latest changes: not a list");
        const std::string lang = languageCode.toStdString();
        QList<LatestChangeModel> out;
        for (const auto &entry : doc) {
            // versionCode is only checked here; it is never copied into the model.
            if (!entry.is_object() || !entry.contains("versionCode") || !entry["versionCode"].is_string())
                throw std::runtime_error("latest changes: an entry has no versionCode");
            LatestChangeModel m;
            // A missing title becomes null, which fails textFor's object check, so every entry
            // needs a title in the language.
            m.title = textFor(entry.value("title", nlohmann::ordered_json()), lang, "title");
            m.values = textsFor(entry, "values", lang);
            m.images = textsFor(entry, "images", lang);
            out << m;
        }
        return out;
    });
}

void LatestChangeModel::setAssetRoot(const QString &dataFolder) { assetRoot() = dataFolder; }

QString LatestChangeModel::assetPath()
{
    // An empty root, including one set to empty on purpose, falls back to the module folder.
    const QString root = assetRoot().isEmpty() ? moduleFolder() : assetRoot();
    return root + QStringLiteral("/assets/json/latestchanges.json");
}

Result<QList<LatestChangeModel>> LatestChangeModel::readAsset(const QString &languageCode)
{
    QFile f(assetPath());
    if (!f.open(QIODevice::ReadOnly))
        return FailureModel(QStringLiteral("latest changes: cannot read %1").arg(f.fileName()));
    return listFromJson(f.readAll(), languageCode);
}

} // namespace korvel
