#pragma once
// One device of a team: a workspace folder of its own with its database and images folder, and
// the sync services over it, talking to a fake backend. Several of them in one test stand for
// several computers of the same team.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "database/app_database.h"
#include "database/dao/base_dao.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/media_entity_table.h"
#include "datastore/datastore_service.h"
#include "backup/backup_api_service.h"
#include "model/import_form_type.h"
#include "support/fake_backend.h"
#include "sync/data_sync_repository.h"
#include "sync/media_sync_repository.h"

namespace korvel::test {

struct SyncTestDevice {
    SyncTestDevice(const QString &baseUrl, QString teamId, QString apiToken, BackupApiLimits limits = {})
        : team(std::move(teamId)), token(std::move(apiToken))
    {
        folder = dir.filePath(QStringLiteral("workspaces/W-device"));
        QDir().mkpath(folder + QStringLiteral("/images"));
        db = AppDatabase::forWorkspaceFolder(folder);
        db->select(QStringLiteral("SELECT 1")); // opens and creates the schema
        DatastoreConfig config;
        config.syncUrl = baseUrl + QStringLiteral("/public/datastore/sync");
        config.apiKey = QStringLiteral("test-api-key");
        adapter = std::make_shared<WorkspaceDatastoreDb>(db);
        datastore = std::make_shared<DatastoreService>(
            config, adapter, [this] { return team; }, [this] { return token; }, [this](const QString &line) { log << line; });
        media = std::make_shared<MediaSyncRepository>(datastore, db, folder, std::make_shared<BackupApiService>(baseUrl, limits));
        repository = std::make_shared<DataSyncRepository>(datastore, media);
    }
    ~SyncTestDevice()
    {
        repository.reset();
        media.reset();
        datastore.reset();
        db->close();
    }

    SyncResult sync(bool force = true) { return *awaitTask(datastore->sync(force)); }
    DataSyncReport syncAll(DataSyncOptions options = {})
    {
        options.bypassCooldown = true;
        return *awaitTask(repository->syncAll(options));
    }

    void addChequeGroup(const QString &uuid, const QString &name)
    {
        auto g = CheckGroupsEntityCompanion::insert();
        g.uuid = uuid;
        g.name = name;
        g.importedFrom = ImportFormType::none;
        BaseDao<CheckGroupsEntityTable>(db).insertOne(g);
    }
    std::optional<CheckGroupsModel> chequeGroup(const QString &uuid)
    {
        return BaseDao<CheckGroupsEntityTable>(db).getByIdString(uuid);
    }
    // An image file in the images folder and its Media row waiting for upload.
    // A file attached as the attach step stores it (a picture unless another extension says not).
    QString attachImage(const QString &uuid, const QByteArray &bytes, const QString &extension = QStringLiteral(".jpg"))
    {
        const QString path = folder + QStringLiteral("/images/") + uuid + extension;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        auto m = MediaEntityCompanion::insert();
        m.uuid = uuid;
        m.url = QString();
        m.filePath = std::optional<QString>(path);
        BaseDao<MediaEntityTable>(db).insertOne(m);
        return path;
    }
    std::optional<MediaModel> mediaRow(const QString &uuid)
    {
        const SqlRows rows = db->select(QStringLiteral("SELECT * FROM \"Media\" WHERE \"uuid\" = ?"), {uuid});
        if (rows.empty())
            return std::nullopt;
        return TableOps<MediaEntityTable>::map(rows.front());
    }
    qint64 count(const QString &table, const QString &where = QStringLiteral("1"))
    {
        return db->select(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\" WHERE %2").arg(table, where)).at(0).integer(u"n");
    }
    QString imagePath(const QString &uuid) const { return folder + QStringLiteral("/images/") + uuid + QStringLiteral(".jpg"); }

    QTemporaryDir dir;
    QString folder;
    QString team, token;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<WorkspaceDatastoreDb> adapter;
    std::shared_ptr<DatastoreService> datastore;
    std::shared_ptr<MediaSyncRepository> media;
    std::shared_ptr<DataSyncRepository> repository;
    QStringList log;
};

} // namespace korvel::test
