/*
 * Provides a gtest fixture that boots a workspace against a local fake backend and its backup
 * store. Backup settings are pinned and the backup handler's clock is replaced by a
 * test-controlled time. SetUp starts the backend, writes its address into the preferences, boots,
 * and then stores the account token. TearDown undoes the static hooks and the backing-up flag
 * before the base teardown. Static helpers insert cheque groups and media rows and count table
 * rows. serveImage adds a route to the fake backend and returns the route's full URL.
 */
#pragma once
// A booted workspace, the fake backend with its backup store, the backend address and the
// account's api token in the settings, and helpers that write ledger rows and media rows.
#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

#include "account/preferences_payment_store.h"
#include "backup/backup_handler.h"
#include "core/database/database_fixture.h"
#include "core/workspace/workspace_test_support.h"
#include "database/dao/base_dao.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/media_entity_table.h"
#include "global/korvel_global.h"
#include "preferences/shared_preferences_store.h"
#include "support/fake_backend.h"
#include "support/fake_backup.h"

namespace korvel::test {

class BackupFixture : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        ASSERT_TRUE(backend.start());
        useBackend(backend.baseUrl());
        boot();
        setToken(token);
        // The fake backup store is given the same token that setToken stored for the account.
        fake.requiredToken = token;
        auto *g = KorvelGlobal::instance();
        // Auto backup is off, so only the backup runs a test starts itself.
        g->setIsAutoBackup(false);
        g->setLastBackupDate(0);
        g->setBackupPeriod(BackupPeriodEnum::daily);
        g->setBackupMaxFile(BackupMaxFileEnum::five);
        g->setIsBackingUp(false);
        // The lambda captures this, so a test moves the handler's "now" by changing clockMs.
        // TearDown clears the hook before the fixture and its captured pointer are destroyed.
        BackupHandler::setClock([this] { return clockMs; });
    }
    void TearDown() override
    {
        // These hooks are static on BackupHandler and would otherwise carry over into the next
        // test.
        BackupHandler::setClock({});
        BackupHandler::setPendingImageUpload({});
        KorvelGlobal::instance()->setIsBackingUp(false);
        WorkspaceFixture::TearDown();
    }

    static void useBackend(const QString &base)
    {
        KorvelPreference::store().setString(QStringLiteral("backendBaseUrl.production"), base);
        KorvelPreference::store().setString(QStringLiteral("backendApiKey.production"), QStringLiteral("test-api-key"));
    }
    static void setToken(const QString &value)
    {
        auto store = await(PreferencesPaymentStore::create());
        store->setApiToken(value);
    }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // A cheque group and its one cheque, in one transaction.
    static void addGroupWithCheque(const QString &groupId, double price)
    {
        auto db = AppDatabase::appDB();
        db->transaction([&] {
            auto g = CheckGroupsEntityCompanion::insert();
            g.uuid = groupId;
            g.name = QStringLiteral("group ") + groupId.left(4);
            g.importedFrom = ImportFormType::none;
            BaseDao<CheckGroupsEntityTable>(db).insertOne(g);
            auto c = CheckDetailsEntityCompanion::insert();
            c.uuid = newId();
            c.checkGroupId = groupId;
            c.price = price;
            // Each cheque gets the same fixed due date, so only the price varies between rows.
            c.date = qint64(1709240000000);
            BaseDao<CheckDetailsEntityTable>(db).insertOne(c);
        });
    }
    static void addMedia(const QString &url, const std::optional<QString> &filePath)
    {
        auto m = MediaEntityCompanion::insert();
        m.uuid = newId();
        m.url = url;
        m.filePath = filePath;
        BaseDao<MediaEntityTable>(AppDatabase::appDB()).insertOne(m);
    }
    static qint64 rowCount(const QString &table)
    {
        // The table name is quoted into the SQL text rather than bound. The count comes from the
        // single result row's "n" column.
        return AppDatabase::appDB()->select(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table)).at(0).integer(u"n");
    }

    // An image the fake serves at "/media/<name>".
    QString serveImage(const QString &name, const QByteArray &bytes)
    {
        // The handler captures the bytes by value, so it can answer after serveImage returns. Each
        // request gets the same body with a JPEG content type.
        backend.on(QStringLiteral("/media/") + name, [bytes](const FakeBackend::Request &) {
            FakeBackend::Response r;
            r.contentType = "image/jpeg";
            r.body = bytes;
            return r;
        });
        return backend.baseUrl() + QStringLiteral("/media/") + name;
    }

    // value() assumes the workspace has a media folder, which boot() provides.
    static QString imagesDir() { return AppDatabase::workspaceMediaDir().value(); }

    const QString token = QStringLiteral("token-42");
    FakeBackend backend;
    FakeBackup fake{backend};
    // QDateTime built without a zone reads this as local time.
    qint64 clockMs = QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toMSecsSinceEpoch();
};

} // namespace korvel::test
