#pragma once
// The services that work on the mounted workspace (sync, media sync, report facility, story
// feed) as the global state sees them. The subsystems that implement them register factories
// here; the global state builds each lazily over the database mounted at that moment and drops
// them when the workspace changes.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "workspace/workspace_entry_sync.h"

namespace korvel {

class AppDatabase;

// Where and how the table sync talks to the backend.
struct DatastoreConfig {
    QString syncEndpoint; // backend base address + "/public/datastore/sync"
    QString appKey = QStringLiteral("korvel");
    QString apiKey;
};

class DatastoreService {
public:
    virtual ~DatastoreService() = default;
};

class MediaSyncRepository {
public:
    virtual ~MediaSyncRepository() = default;
};

class DataSyncRepository {
public:
    virtual ~DataSyncRepository() = default;
};

// The workspace's sync state; it is also what the workspace manager starts entry syncs on.
class SyncStatusService : public EntrySyncService {
public:
    ~SyncStatusService() override = default;
};

// What the sync status service reads and writes of the settings, each at the moment it is called.
struct SyncStatusCallbacks {
    std::function<QString()> autoSyncMode;
    std::function<QString()> readRunHistory;
    std::function<QString(const QString &)> writeRunHistory;
    std::function<qint64()> readLastSync;
    std::function<qint64(qint64)> writeLastSync;
    std::function<bool()> syncOnLowBattery;
    std::function<bool()> wifiOnly;
    std::function<bool()> vibrateAfterAutoSync;
};

// Builders registered by the sync subsystem. An unset builder makes its getter fail.
struct WorkspaceServiceFactories {
    std::function<std::shared_ptr<DatastoreService>(const DatastoreConfig &, std::shared_ptr<AppDatabase>,
                                                    std::function<QString()> apiToken,
                                                    std::function<QString()> teamId)>
        datastoreService;
    std::function<std::shared_ptr<MediaSyncRepository>(std::shared_ptr<DatastoreService>, const QString &backupBaseUrl,
                                                        std::function<QString()> apiToken)>
        mediaSyncRepository;
    std::function<std::shared_ptr<DataSyncRepository>(std::shared_ptr<DatastoreService>,
                                                      std::shared_ptr<MediaSyncRepository>)>
        dataSyncRepository;
    std::function<std::shared_ptr<SyncStatusService>(std::shared_ptr<AppDatabase>, std::shared_ptr<DataSyncRepository>,
                                                     const SyncStatusCallbacks &)>
        syncStatusService;
    // The account's API token and team id (empty when nobody is signed in).
    std::function<QString()> apiToken;
    std::function<QString()> teamId;
};

// The report facility and the story feed as the start-up of the global state uses them.
class ReportFacility {
public:
    virtual ~ReportFacility() = default;
    // Extracts the report templates (afresh when forced); false on failure.
    virtual QCoro::Task<bool> ensureTemplatesReady(bool force) = 0;
    // Starts the local report server on 127.0.0.1 at the port (0: chosen by the system).
    virtual bool startServer(quint16 port) = 0;
};

class StoryFeed {
public:
    virtual ~StoryFeed() = default;
    // Starts the first fetch of the feed without waiting for it.
    virtual void startFirstFetch() = 0;
};

} // namespace korvel
