/*
 * Holds the account secrets in memory as one key-to-text map, stored as a single compact JSON
 * object either in the desktop secret service or in an owner-only file beside the preferences.
 * load() picks the backend once: the service when the session bus exists and answers in time,
 * otherwise the file. Reads come from memory only. Every setValue() updates the map and then
 * persist() writes the whole map to the chosen backend. A service write that fails switches the
 * store to the file for the rest of the process.
 */
#include "account/secret_store.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <chrono>
#include <qt6keychain/keychain.h>

#include "logger/zv_logger.h"
#include "preferences/shared_preferences_store.h"

namespace korvel {

namespace {

const QString kService = QStringLiteral("korvel");
const QString kEntry = QStringLiteral("account-credentials");
const QString kCategory = QStringLiteral("account");
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray toJson(const QHash<QString, QString> &values)
{
    QJsonObject object;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Only text members are taken; anything else in the object is ignored.
std::optional<QHash<QString, QString>> fromJson(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<QString, QString> values;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (it->isString())
            values.insert(it.key(), it->toString());
    return values;
}

bool secretServiceReachable()
{
    // The desktop's secret services answer on the session bus; without one there is nothing to ask,
    // and asking would only wait for a time-out.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

SecretStore &SecretStore::shared()
{
    static SecretStore store;
    return store;
}

QString SecretStore::fallbackFilePath()
{
    return QFileInfo(SharedPreferencesStore::defaultFilePath()).absolutePath()
           + QStringLiteral("/korvel_credentials.json");
}

QCoro::Task<void> SecretStore::load()
{
    // Callers that arrive during a load wait for the loaded signal instead of starting a second
    // read, and _loading keeps them from doing so.
    if (_loaded)
        co_return;
    if (_loading) {
        co_await qCoro(this, &SecretStore::loaded);
        co_return;
    }
    _loading = true;
    _values.clear();
    bool fromService = false;
    if (secretServiceReachable())
        fromService = co_await readSecretService();
    if (fromService) {
        _backend = Backend::secretService;
        // Secrets kept in the file while no secret service ran move into the service.
        if (QFile::exists(fallbackFilePath())) {
            // readFile() merges the file into the map. Re-inserting the service values afterwards
            // means that, for a key held in both places, the service's value is the one kept.
            const QHash<QString, QString> inService = _values;
            readFile();
            for (auto it = inService.constBegin(); it != inService.constEnd(); ++it)
                _values.insert(it.key(), it.value());
            persist();
            if (_backend == Backend::secretService)
                QFile::remove(fallbackFilePath());
        }
    } else {
        // A service that was unreachable, slow or failing makes the file the backend, read as it
        // is.
        _backend = Backend::file;
        readFile();
    }
    _loaded = true;
    _loading = false;
    Q_EMIT loaded();
}

QCoro::Task<bool> SecretStore::readSecretService()
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    // Auto-delete is off so the job's error and data can still be read after finished. It is freed
    // by deleteLater on every path.
    job->setAutoDelete(false);
    job->setKey(kEntry);
    job->start();
    const auto finished =
        co_await qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(secretServiceTimeoutMs));
    if (!finished) {
        // The job may still answer later; let it clean up after itself then.
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        ZvLogger::warning(QStringLiteral("The secret service did not answer; the credentials file is used"),
                          kCategory);
        co_return false;
    }
    const QKeychain::Error error = job->error();
    const QByteArray data = job->binaryData();
    const QString errorText = job->errorString();
    job->deleteLater();
    // A missing entry means the service works but holds nothing yet, so the store starts empty on
    // the service backend.
    if (error == QKeychain::EntryNotFound)
        co_return true;
    if (error != QKeychain::NoError) {
        ZvLogger::warning(QStringLiteral("The secret service cannot be used; the credentials file is used"),
                          kCategory, errorText);
        co_return false;
    }
    // Unreadable service data leaves the map empty but still counts as success, so the service
    // stays the backend.
    if (auto values = fromJson(data))
        _values = std::move(*values);
    else
        ZvLogger::warning(QStringLiteral("The stored credentials could not be read and start empty"), kCategory);
    co_return true;
}

void SecretStore::readFile()
{
    QFile file(fallbackFilePath());
    if (!file.exists())
        return;
    // A file above 64 KiB, or one that cannot be opened, is treated as absent, which leaves the
    // map as it was.
    if (file.size() > maxFileBytes || !file.open(QIODevice::ReadOnly)) {
        ZvLogger::warning(QStringLiteral("The credentials file cannot be read; signed out"), kCategory);
        return;
    }
    auto values = fromJson(file.read(maxFileBytes + 1));
    if (!values) {
        ZvLogger::warning(QStringLiteral("The credentials file is damaged; signed out"), kCategory);
        return;
    }
    // Values from the file overwrite any already in the map under the same key.
    for (auto it = values->constBegin(); it != values->constEnd(); ++it)
        _values.insert(it.key(), it.value());
}

std::optional<QString> SecretStore::value(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd())
        return std::nullopt;
    return *it;
}

void SecretStore::setValue(const QString &key, const std::optional<QString> &value)
{
    if (value)
        _values.insert(key, *value);
    else if (!_values.remove(key))
        return;
    persist();
}

void SecretStore::unload()
{
    _values.clear();
    // _loading is left as it is, so unload() is meant for a store that is not in the middle of a
    // load.
    _loaded = false;
    _backend = Backend::none;
}

void SecretStore::persist()
{
    // A store that was never loaded has Backend::none and writes through the file path too.
    if (_backend != Backend::secretService) {
        if (!writeFile())
            ZvLogger::warning(QStringLiteral("The credentials file could not be written"), kCategory);
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(kEntry);
    // The whole map is written as one entry, not one entry per key.
    job->setBinaryData(toJson(_values));
    // Jobs run one after another in the order started, so the last write wins.
    QObject::connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *done) {
        if (done->error() == QKeychain::NoError)
            return;
        ZvLogger::warning(QStringLiteral("The secret service refused the credentials; the credentials file is used"),
                          kCategory, done->errorString());
        // From here on every later persist() writes the file, and this write puts the current map
        // there at once.
        _backend = Backend::file;
        writeFile();
    });
    job->start();
}

bool SecretStore::writeFile() const
{
    const QString path = fallbackFilePath();
    // An empty map removes the file; a file that is already absent counts as success.
    if (_values.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before anything is written, so the secrets are never readable by others.
    file.setPermissions(kOwnerOnly);
    const QByteArray bytes = toJson(_values);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // Set again on the final path after commit, since the rename is what puts the data there.
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

} // namespace korvel
