#pragma once
// The writes the kill tests interrupt, shared by the worker program that is killed and by the test
// that checks and finishes its work: a cheque group saved as the add screen saves it (the picked
// image attached, then the group and its cheques in one transaction), and the table and media
// sync of the mounted workspace against the fake backend.
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QString>
#include <QUuid>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backup/backup_api_service.h"
#include "cheque_group/cheque_group_repository.h"
#include "database/app_database.h"
#include "datastore/datastore_db.h"
#include "datastore/datastore_service.h"
#include "model/import_form_type.h"
#include "sync/data_sync_repository.h"
#include "sync/media_sync_repository.h"

namespace korvel::test::kill {

inline constexpr int chequesPerGroup = 5;
inline const QString team = QStringLiteral("team-kill");
inline const QString token = QStringLiteral("token-kill");

// A small picture, as a user would pick it.
inline QString writePicture(const QString &path, int seed)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write the picture");
    return path;
}

// One group with its cheques, and its picture when one is given, saved as the add screen saves
// it; returns the group's uuid.
inline QString saveChequeGroup(int index, const QString &picture)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto g = CheckGroupsEntityCompanion::insert();
    g.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    g.name = QStringLiteral("group %1").arg(index);
    g.createdAt = now;
    g.importedFrom = ImportFormType::none;
    g.mediaId = std::optional<QString>(QString());
    std::vector<CheckDetailsEntityCompanion> rows;
    for (int i = 0; i < chequesPerGroup; ++i) {
        auto r = CheckDetailsEntityCompanion::insert();
        r.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        r.price = 1000.0 * (index + 1) + i;
        r.date = qint64(1709240000000) + qint64(i) * 86400000;
        r.createdAt = now;
        r.isActive = true;
        rows.push_back(r);
    }
    const Result<QString> saved = ChequeGroupRepository::addChequeGroupWithCheques(g, rows, picture);
    if (saved.isFailure())
        throw std::runtime_error(saved.failure().message().toStdString());
    return saved.value();
}

// The sync services over the mounted workspace, built as the application builds them.
struct SyncStack {
    explicit SyncStack(const QString &baseUrl)
    {
        const auto db = AppDatabase::appDB();
        DatastoreConfig config;
        config.syncUrl = baseUrl + QStringLiteral("/public/datastore/sync");
        config.apiKey = QStringLiteral("test-api-key");
        datastore = std::make_shared<DatastoreService>(config, std::make_shared<WorkspaceDatastoreDb>(db),
                                                       [] { return team; }, [] { return token; });
        media = std::make_shared<MediaSyncRepository>(datastore, db, AppDatabase::dbFolderPath(),
                                                      std::make_shared<BackupApiService>(baseUrl));
        repository = std::make_shared<DataSyncRepository>(datastore, media);
    }
    std::shared_ptr<DatastoreService> datastore;
    std::shared_ptr<MediaSyncRepository> media;
    std::shared_ptr<DataSyncRepository> repository;
};

} // namespace korvel::test::kill
