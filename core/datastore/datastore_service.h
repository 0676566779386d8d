#pragma once
// The facade of the table sync for one mounted workspace: one engine run at a time, unforced runs
// at most once per 30 s, the log of the last run, and the engine's log lines and progress
// republished to every listener.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "datastore/data_store.h"
#include "datastore/datastore_media_cdn_api.h"
#include "datastore/datastore_config.h"

class QNetworkAccessManager;

namespace korvel {

struct DatastoreServiceOptions {
    // Whether the workspace this service was built for is still the mounted one; a run that
    // starts while it is not is dropped.
    std::function<bool()> isCurrent;
    std::function<qint64()> clock; // ms since the epoch
    int requestTimeoutMs = DataStore::requestTimeoutMs;
};

class DatastoreService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 cooldownMs = 30'000;

    using Options = DatastoreServiceOptions;

    DatastoreService(DatastoreConfig config, std::shared_ptr<DatastoreDb> db, std::function<QString()> licenseIdProvider,
                     std::function<QString()> apiTokenProvider, std::function<void(const QString &)> onLog = {},
                     Options options = {});
    ~DatastoreService() override;

    QCoro::Task<SyncResult> sync(bool force);
    // Resets every syncable table's cursors; the first failure passes on.
    void resetAllCursors();
    // Rows waiting to be sent over all syncable tables; a table whose count fails is left out.
    qint64 pendingChangeCount();
    QString lastRunLog() const { return _runLog.join(QLatin1Char('\n')); }
    bool isRunning() const { return _isRunning; }
    // How long an unforced run still has to wait; 0 when it may run now.
    qint64 cooldownRemainingMs() const;

    QCoro::Task<std::optional<MediaStatModel>> fetchMediaStat();
    QCoro::Task<void> deleteRemoteMedia(QStringList mediaKeys);
    DatastoreMediaCdnApi &mediaClient() { return *_media; }
    QString apiToken() const { return _apiTokenProvider ? _apiTokenProvider() : QString(); }
    QString licenseId() const { return _licenseIdProvider ? _licenseIdProvider() : QString(); }
    const DatastoreConfig &config() const { return _config; }
    DatastoreDb &db() { return *_db; }

signals:
    // The broadcast streams: listeners get what is published after they connected.
    void logLine(const QString &line);
    void progress(const korvel::SyncProgress &progress);

private:
    qint64 now() const;

    DatastoreConfig _config;
    std::shared_ptr<DatastoreDb> _db;
    std::function<QString()> _licenseIdProvider;
    std::function<QString()> _apiTokenProvider;
    std::function<void(const QString &)> _onLog;
    Options _options;
    std::unique_ptr<DatastoreMediaCdnApi> _media;
    std::unique_ptr<QNetworkAccessManager> _network;
    bool _isRunning = false;
    std::optional<qint64> _lastSyncStartedAt;
    QStringList _runLog;
    std::shared_ptr<QHash<QString, QString>> _verifiedChecksums = std::make_shared<QHash<QString, QString>>();
};

} // namespace korvel

Q_DECLARE_METATYPE(korvel::SyncProgress)
