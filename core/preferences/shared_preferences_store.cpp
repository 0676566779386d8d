#include "preferences/shared_preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSet>
#include <QtGlobal>
#include <algorithm>

#include "logger/zv_logger.h"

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

// A free name beside `base`: "<base>.<what>-<time>", with a counter when taken.
QString asideName(const QString &base, const QString &what)
{
    const QString stem = base + QLatin1Char('.') + what + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n);
    return name;
}

} // namespace

bool SharedPreferencesStore::nestingWithinCap(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        const char c = bytes.at(i);
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxNestingDepth)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

QString SharedPreferencesStore::keepAside(const QString &what, const QByteArray &content) const
{
    const QString path = asideName(_filePath, what);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.setPermissions(kOwnerOnlyFile);
    if (file.write(content) != content.size() || !file.commit())
        return {};
    QFile::setPermissions(path, kOwnerOnlyFile);
    return path;
}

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

SharedPreferencesStore::SharedPreferencesStore(QString filePath) : _filePath(std::move(filePath)) { touch(); }

void SharedPreferencesStore::touch()
{
    static std::atomic<quint64> counter{0};
    _revision = ++counter;
}

Result<void> SharedPreferencesStore::load()
{
    touch();
    _values = Json::object();
    _unwritten = false;
    _setAsideFile.clear();
    const QFileInfo info(_filePath);
    if (!prepareFolder(info.absolutePath()))
        return FailureModel(QStringLiteral("Cannot create the preferences folder %1").arg(info.absolutePath()));
    if (!info.exists())
        return {};

    QFile file(_filePath);
    bool readable = false;
    // The size is checked before reading a byte, the nesting before parsing: an oversized or
    // deeply nested file would stall the start and every later write.
    if (info.size() <= maxFileBytes && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.read(maxFileBytes + 1);
        file.close();
        if (bytes.size() <= maxFileBytes && nestingWithinCap(bytes)) {
            Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
            if (!parsed.is_discarded() && parsed.is_object()) {
                _values = std::move(parsed);
                readable = true;
            }
        }
    }
    if (readable)
        return {};

    // Keep the unreadable file for recovery instead of deleting it: it may hold the workspace
    // registry and the account credentials.
    const QString aside = asideName(_filePath, QStringLiteral("unreadable"));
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

void SharedPreferencesStore::warnWrongType(const QString &key, const char *wanted, const Json &value) const
{
    // Once per key and process: getters run on every screen build and change stamp.
    static QSet<QString> warned;
    const QString tag = _filePath + QLatin1Char('\n') + key;
    if (warned.contains(tag))
        return;
    warned.insert(tag);
    // The type only, never the value: some keys hold secrets.
    ZvLogger::warning(QStringLiteral("preference holds a %1 where a %2 belongs; its default is used")
                          .arg(QString::fromLatin1(value.type_name()), QString::fromLatin1(wanted)),
                      QStringLiteral("Preferences"), std::nullopt, {{QStringLiteral("key"), key}});
}

std::optional<bool> SharedPreferencesStore::getBool(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean()) {
        warnWrongType(key, "boolean", *v);
        return std::nullopt;
    }
    return v->get<bool>();
}

std::optional<qint64> SharedPreferencesStore::getInt(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<quint64>() > quint64(INT64_MAX)))
        return v->get<qint64>();
    warnWrongType(key, "integer", *v);
    return std::nullopt;
}

std::optional<double> SharedPreferencesStore::getDouble(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number()) {
        warnWrongType(key, "number", *v);
        return std::nullopt;
    }
    return v->get<double>();
}

std::optional<QString> SharedPreferencesStore::getString(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string()) {
        warnWrongType(key, "text", *v);
        return std::nullopt;
    }
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QStringList> SharedPreferencesStore::getStringList(const QString &key) const
{
    const Json *v = find(key);
    if (!v)
        return std::nullopt;
    const bool texts = v->is_array() && std::all_of(v->begin(), v->end(), [](const Json &e) { return e.is_string(); });
    if (!texts) {
        warnWrongType(key, "list of texts", *v);
        return std::nullopt;
    }
    QStringList out;
    for (const auto &e : *v)
        out << QString::fromStdString(e.get<std::string>());
    return out;
}

namespace {

// Whether two values are of one kind for the file: whole numbers are one kind whether the parser
// read them as unsigned (every whole number from zero up, when the file is read back) or they
// were stored as signed.
bool sameKind(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b)
{
    return a.type() == b.type() || (a.is_number_integer() && b.is_number_integer());
}

} // namespace

bool SharedPreferencesStore::set(const QString &key, Json value)
{
    const std::string name = utf8(key);
    std::optional<Json> previous;
    if (auto it = _values.find(name); it != _values.end()) {
        // The same value of the same kind is already in the file: nothing to write. Start-up
        // stores its settings again every time, and each write is a synced file replacement.
        if (!_unwritten && sameKind(*it, value) && *it == value)
            return true;
        previous = *it;
    }
    _values[name] = std::move(value);
    touch();
    bool tooLarge = false;
    const bool written = persist(&tooLarge);
    if (tooLarge) {
        // Refused, not kept in memory: the file must stay readable at the next start.
        if (previous)
            _values[name] = std::move(*previous);
        else
            _values.erase(name);
        ZvLogger::warning(QStringLiteral("preference not stored: the file would exceed %1 bytes").arg(maxFileBytes),
                          QStringLiteral("Preferences"), std::nullopt, {{QStringLiteral("key"), key}});
    }
    return written;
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
    touch();
    return persist(nullptr);
}

bool SharedPreferencesStore::clear()
{
    _values = Json::object();
    touch();
    return persist(nullptr);
}

bool SharedPreferencesStore::persist(bool *tooLarge)
{
    // One serialisation per write, bounded by the caps: the text is built once and checked
    // before the file is touched.
    const std::string text = _values.dump(2, ' ', false, Json::error_handler_t::replace);
    if (qint64(text.size()) > maxFileBytes) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    // Until a write succeeds, memory may hold values the file lacks.
    _unwritten = true;
    const QFileInfo info(_filePath);
    if (!prepareFolder(info.absolutePath()))
        return false;
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before anything is written, so the credentials are never readable by others.
    file.setPermissions(kOwnerOnlyFile);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    QFile::setPermissions(_filePath, kOwnerOnlyFile);
    _unwritten = false;
    return true;
}

} // namespace korvel
