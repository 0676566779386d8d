#include "preferences/shared_preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtGlobal>

namespace korvel {

namespace {

std::unique_ptr<SharedPreferencesStore> &sharedSlot()
{
    static std::unique_ptr<SharedPreferencesStore> slot;
    return slot;
}

std::string utf8(const QString &s) { return s.toStdString(); }

const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The folder holds the account credentials too: only the owner may enter it.
bool prepareFolder(const QString &dirPath)
{
    if (!QDir().mkpath(dirPath))
        return false;
    QFile::setPermissions(dirPath, kOwnerOnlyDir);
    return true;
}

} // namespace

QString SharedPreferencesStore::defaultFilePath()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Quenloft/korvel/korvel_preferences.json");
}

Result<void> SharedPreferencesStore::openShared()
{
    auto store = std::make_unique<SharedPreferencesStore>(defaultFilePath());
    Result<void> loaded = store->load();
    sharedSlot() = std::move(store);
    return loaded;
}

SharedPreferencesStore &SharedPreferencesStore::shared()
{
    if (!sharedSlot())
        openShared();
    return *sharedSlot();
}

SharedPreferencesStore::SharedPreferencesStore(QString filePath) : _filePath(std::move(filePath)) {}

Result<void> SharedPreferencesStore::load()
{
    _values = Json::object();
    _setAsideFile.clear();
    const QFileInfo info(_filePath);
    if (!prepareFolder(info.absolutePath()))
        return FailureModel(QStringLiteral("Cannot create the preferences folder %1").arg(info.absolutePath()));
    if (!info.exists())
        return {};

    QFile file(_filePath);
    bool readable = false;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object()) {
            _values = std::move(parsed);
            readable = true;
        }
    }
    if (readable)
        return {};

    // Keep the unreadable file for recovery instead of deleting it: it may hold the workspace
    // registry and the account credentials.
    QString aside = _filePath + QStringLiteral(".unreadable-")
                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = _filePath + QStringLiteral(".unreadable-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral("-%1").arg(n);
    if (!QFile::rename(_filePath, aside))
        return FailureModel(QStringLiteral("Cannot move the unreadable preferences file %1 aside").arg(_filePath));
    QFile::setPermissions(aside, kOwnerOnlyFile);
    _setAsideFile = aside;
    return {};
}

const SharedPreferencesStore::Json *SharedPreferencesStore::find(const QString &key) const
{
    auto it = _values.find(utf8(key));
    return it == _values.end() ? nullptr : &*it;
}

bool SharedPreferencesStore::contains(const QString &key) const { return find(key) != nullptr; }

QStringList SharedPreferencesStore::keys() const
{
    QStringList out;
    for (auto it = _values.begin(); it != _values.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

static PreferenceTypeError typeError(const QString &key, const char *wanted, const nlohmann::ordered_json &v)
{
    return PreferenceTypeError(std::string("Preference '") + key.toStdString() + "' holds a " + v.type_name()
                               + ", not a " + wanted);
}

std::optional<bool> SharedPreferencesStore::getBool(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        throw typeError(key, "boolean", *v);
    return v->get<bool>();
}

std::optional<qint64> SharedPreferencesStore::getInt(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<quint64>() > quint64(INT64_MAX)))
        return v->get<qint64>();
    throw typeError(key, "integer", *v);
}

std::optional<double> SharedPreferencesStore::getDouble(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw typeError(key, "double", *v);
    return v->get<double>();
}

std::optional<QString> SharedPreferencesStore::getString(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw typeError(key, "text", *v);
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QStringList> SharedPreferencesStore::getStringList(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        throw typeError(key, "list of texts", *v);
    QStringList out;
    for (const auto &e : *v) {
        if (!e.is_string())
            throw typeError(key, "list of texts", *v);
        out << QString::fromStdString(e.get<std::string>());
    }
    return out;
}

bool SharedPreferencesStore::set(const QString &key, Json value)
{
    _values[utf8(key)] = std::move(value);
    return persist();
}

bool SharedPreferencesStore::setBool(const QString &key, bool value) { return set(key, Json(value)); }
bool SharedPreferencesStore::setInt(const QString &key, qint64 value) { return set(key, Json(static_cast<std::int64_t>(value))); }
bool SharedPreferencesStore::setDouble(const QString &key, double value) { return set(key, Json(value)); }
bool SharedPreferencesStore::setString(const QString &key, const QString &value) { return set(key, Json(utf8(value))); }

bool SharedPreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    Json arr = Json::array();
    for (const QString &s : value)
        arr.push_back(utf8(s));
    return set(key, std::move(arr));
}

bool SharedPreferencesStore::remove(const QString &key)
{
    if (_values.erase(utf8(key)) == 0)
        return true;
    return persist();
}

bool SharedPreferencesStore::clear()
{
    _values = Json::object();
    return persist();
}

bool SharedPreferencesStore::persist()
{
    const QFileInfo info(_filePath);
    if (!prepareFolder(info.absolutePath()))
        return false;
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before anything is written, so the credentials are never readable by others.
    file.setPermissions(kOwnerOnlyFile);
    const std::string text = _values.dump(2, ' ', false, Json::error_handler_t::replace);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    QFile::setPermissions(_filePath, kOwnerOnlyFile);
    return true;
}

} // namespace korvel
