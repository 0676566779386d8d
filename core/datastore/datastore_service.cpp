/*
 * Runs table syncs for one workspace through the engine and forwards its media calls to the CDN
 * client, always with the current API token. A sync call is dropped when a run is already going,
 * when it is unforced and the previous start was under 30 s ago, or when the workspace is no
 * longer current. Each run clears the run log, then sends every engine log line to that log, to
 * the log callback and to logLine. The checksum map is shared with every run and emptied by
 * resetAllCursors.
 */
#include "datastore/datastore_service.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkAccessManager>

namespace korvel {

DatastoreService::DatastoreService(DatastoreConfig config, std::shared_ptr<DatastoreDb> db,
                                   std::function<QString()> licenseIdProvider, std::function<QString()> apiTokenProvider,
                                   std::function<void(const QString &)> onLog, Options options)
    : _config(std::move(config)), _db(std::move(db)), _licenseIdProvider(std::move(licenseIdProvider)),
      _apiTokenProvider(std::move(apiTokenProvider)), _onLog(std::move(onLog)), _options(std::move(options)),
      _network(std::make_unique<QNetworkAccessManager>())
{
    qRegisterMetaType<korvel::SyncProgress>();
    // Without a log callback, lines go to qDebug with a "[datastore] " prefix.
    if (!_onLog)
        _onLog = [](const QString &line) { qDebug().noquote() << QStringLiteral("[datastore] ") + line; };
    _media = std::make_unique<DatastoreMediaCdnApi>(_config, _onLog);
}

DatastoreService::~DatastoreService() = default;

qint64 DatastoreService::now() const
{
    return _options.clock ? _options.clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 DatastoreService::cooldownRemainingMs() const
{
    if (!_lastSyncStartedAt)
        return 0;
    const qint64 passed = now() - *_lastSyncStartedAt;
    // Counted from the last start, not the last end: a start 10 000 ms ago leaves 30 000 − 10 000
    // = 20 000.
    return passed >= cooldownMs ? 0 : cooldownMs - passed;
}

QCoro::Task<SyncResult> DatastoreService::sync(bool force)
{
    if (_isRunning)
        co_return SyncResult::skippedResult();
    const qint64 started = now();
    if (!force && _lastSyncStartedAt && started - *_lastSyncStartedAt < cooldownMs)
        co_return SyncResult::skippedResult();
    if (_options.isCurrent && !_options.isCurrent())
        co_return SyncResult::skippedResult(QStringLiteral("The workspace changed; this sync was dropped."));
    // Set only after every skip check, so a dropped call never pushes back the cooldown.
    _lastSyncStartedAt = started;
    _isRunning = true;
    _runLog.clear();
    // Clears _isRunning when the coroutine frame ends, including when the engine throws, so a
    // failed run cannot block later ones.
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{_isRunning};
    const QString team = licenseId();
    const QString token = apiToken();
    DataStore::LogSink onLine = [this](const QString &line) {
        _runLog << line;
        _onLog(line);
        emit logLine(line);
    };
    DataStore::ProgressSink onProgress = [this](const SyncProgress &p) { emit progress(p); };
    // Everything is bound before the await: temporaries inside an awaited expression are not
    // safe with this compiler.
    auto run = DataStore::sync(*_db, token, _config, team, std::move(onLine), std::move(onProgress), _network.get(),
                               _options.requestTimeoutMs, _verifiedChecksums);
    co_return co_await std::move(run);
}

void DatastoreService::resetAllCursors()
{
    // Cleared first, so if a cursor reset throws part way, the checksums are already gone.
    _verifiedChecksums->clear();
    for (const QString &table : SqliteManager::getSyncableTables(*_db))
        DataStoreCursorManager::resetSyncCursorForTable(*_db, table);
}

qint64 DatastoreService::pendingChangeCount()
{
    qint64 sum = 0;
    for (const QString &table : SqliteManager::getSyncableTables(*_db)) {
        try {
            sum += DataStoreCursorManager::getSyncCountSummary(*_db, table).pending;
        } catch (...) {
        }
    }
    return sum;
}

QCoro::Task<std::optional<MediaStatModel>> DatastoreService::fetchMediaStat()
{
    const QString token = apiToken();
    auto fetching = _media->fetchMediaStat(token);
    co_return co_await std::move(fetching);
}

QCoro::Task<void> DatastoreService::deleteRemoteMedia(QStringList mediaKeys)
{
    const QString token = apiToken();
    auto deleting = _media->deleteRemoteMedia(token, mediaKeys);
    co_await std::move(deleting);
}

} // namespace korvel
