/*
 * Runs the migration for the progress page. _startMigration collects the request fields from the
 * payment store, the global settings and the mounted database, optionally normalises the legacy
 * settings file, and uploads through a MigrationApiService. On success it stores the returned
 * tokens and applies the settings. Progress moves through fixed steps (0.2 at start, 0.2 to 0.8
 * during the upload, 0.9 while applying, 1.0 on success), and each step emits changed. The shared
 * _alive flag is cleared in the destructor and checked after each await, so a run that outlives
 * its controller stops touching it.
 */
#include "migration/controller/old_app_data_migration_progress_controller.h"

#include <QDateTime>
#include <QPointer>

#include "account/preferences_payment_store.h"
#include "database/app_database.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "migration/api/migration_api_exception.h"
#include "migration/api/migration_api_service.h"
#include "migration/utils/legacy_migration_files.h"
#include "migration/utils/legacy_prefs_normalizer.h"
#include "migration/utils/shared_preferences_migration.h"
#include "preferences/korveltems.h"

namespace korvel {

namespace {

// A null or absent entry gives nullopt. A path that toMap stored as an empty QVariant therefore
// reads back as nullopt.
std::optional<QString> optionalText(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

} // namespace

QVariantMap MigrationRouteParameters::toMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("filePath"), filePath);
    map.insert(QStringLiteral("imagesFilePath"), imagesFilePath ? QVariant(*imagesFilePath) : QVariant());
    map.insert(QStringLiteral("preferencesFilePath"), preferencesFilePath ? QVariant(*preferencesFilePath) : QVariant());
    map.insert(QStringLiteral("phoneNumber"), phoneNumber);
    map.insert(QStringLiteral("authToken"), authToken);
    map.insert(QStringLiteral("isFromGoogleDrive"), isFromGoogleDrive);
    return map;
}

MigrationRouteParameters MigrationRouteParameters::fromMap(const QVariantMap &map)
{
    MigrationRouteParameters p;
    // Missing keys become an empty string, or false for the drive flag.
    p.filePath = map.value(QStringLiteral("filePath")).toString();
    p.imagesFilePath = optionalText(map, "imagesFilePath");
    p.preferencesFilePath = optionalText(map, "preferencesFilePath");
    p.phoneNumber = map.value(QStringLiteral("phoneNumber")).toString();
    p.authToken = map.value(QStringLiteral("authToken")).toString();
    p.isFromGoogleDrive = map.value(QStringLiteral("isFromGoogleDrive")).toBool();
    return p;
}

OldAppDataMigrationProgressController::OldAppDataMigrationProgressController(MigrationRouteParameters parameters,
                                                                             QObject *parent)
    : QObject(parent), _parameters(std::move(parameters))
{
}

// Each running coroutine holds its own reference to this flag and returns without using this
// object once it reads false.
OldAppDataMigrationProgressController::~OldAppDataMigrationProgressController() { *_alive = false; }

qint64 OldAppDataMigrationProgressController::now() const
{
    // An injected clock replaces the wall clock, so tests can control the cooldown.
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

void OldAppDataMigrationProgressController::setProgress(double p)
{
    _progress = p;
    emit changed();
}

void OldAppDataMigrationProgressController::onInit() { (void)_startMigration(); }

bool OldAppDataMigrationProgressController::_isCoolingDown() const
{
    if (!_lastStartedAt)
        return false;
    const qint64 elapsed = now() - *_lastStartedAt;
    // The cooldown is 10 s after a start, or 60 s once three failures have been counted. With
    // _failureCount 3 and a start 30000 ms ago, 30000 < 60000, so a retry is refused. Only
    // MigrationApiException failures raise the count.
    return elapsed < (_failureCount >= 3 ? 60000 : 10000);
}

void OldAppDataMigrationProgressController::retry()
{
    // A run in flight is never doubled, whatever the clock says.
    if (_isCoolingDown() || _running)
        return;
    _isFailed = false;
    // Clears any migration id kept from an earlier failed rollback.
    _migrationId.reset();
    setProgress(0);
    (void)_startMigration();
}

QCoro::Task<void> OldAppDataMigrationProgressController::_startMigration()
{
    // A copy of the shared flag held by the coroutine, still readable after the controller is
    // destroyed.
    const auto alive = _alive;
    const S &s = S::current();
    // Both are set before the first await, so a retry during this run is refused.
    _running = true;
    _lastStartedAt = now();
    _statusText = s.oldAppDataMigrationProgressStatusUploading();
    setProgress(0.2);
    const QString number = _parameters.phoneNumber;
    try {
        MigrationRequest request;
        request.authToken = _parameters.authToken;
        request.mobile = number;
        const auto store = co_await PreferencesPaymentStore::create();
        // Every await can outlive the controller, so the flag is checked again after each one.
        if (!*alive)
            co_return;
        request.clientId = store->clientId();
        KorvelGlobal *g = KorvelGlobal::instance();
        request.appSourceKey = appSourceName(g->appSourceKey());
        request.deviceModel = g->deviceModel();
        request.userClientVersion = g->buildNumber();
        // Without a mounted database the run fails through the generic std::exception branch,
        // before any file is read.
        if (!AppDatabase::isMounted())
            throw std::runtime_error("No workspace database is mounted");
        request.databaseVersion = QString::number(AppDatabase::schemaVersion);

        std::optional<QString> settingsFile;
        if (_parameters.preferencesFilePath)
            settingsFile = co_await normalizeLegacyPrefsFile(*_parameters.preferencesFilePath);
        // A given images path is used as it is. Otherwise _zipLegacyImages is asked, and it
        // returns nullopt, so no images part is sent.
        const std::optional<QString> images = _parameters.imagesFilePath ? _parameters.imagesFilePath : _zipLegacyImages();

        auto service = _serviceFactory ? _serviceFactory() : std::make_unique<MigrationApiService>();
        // Named before the co_await: a closure built inside the awaited expression would be a
        // temporary, which this compiler's coroutines may destroy twice.
        MigrationApiService::ProgressCallback onProgress = [alive, this](qint64 sent, qint64 total) {
            // The uploaded bytes map linearly onto 0.2 to 0.8: with half of the total sent, 0.2 +
            // 0.6 × 0.5 = 0.5. An unknown total of 0 leaves the progress unchanged.
            if (*alive && total > 0)
                setProgress(0.2 + 0.6 * double(sent) / double(total));
        };
        const MigrationResponse response =
            co_await service->migrate(_parameters.filePath, images, onProgress, settingsFile, request);
        if (!*alive)
            co_return;
        _statusText = s.oldAppDataMigrationProgressStatusProcessing();
        setProgress(0.9);
        // Applied before success is flagged, so a throw while applying ends in the error state
        // instead of success.
        co_await _applySuccessfulMigration(response, settingsFile);
        if (!*alive)
            co_return;
        _statusText = s.oldAppDataMigrationProgressStatusSuccess();
        _skipped = response.migrated.skipped;
        _isSuccess = true;
        _running = false;
        setProgress(1.0);
        ZvLogger::log(QStringLiteral("Migration successful for ") + number + QStringLiteral(" with file ") +
                      _parameters.filePath);
        // The license id may be empty when the answer carried none.
        emit migrationSucceeded(response.licenseId);
    } catch (const MigrationApiException &e) {
        if (!*alive)
            co_return;
        _running = false;
        _handleFailure(e);
    } catch (const std::exception &e) {
        if (!*alive)
            co_return;
        _running = false;
        // A generic failure neither raises _failureCount nor sends the page back to the code page.
        _isFailed = true;
        _statusText = s.oldAppDataMigrationProgressStatusError();
        ZvLogger::log(QStringLiteral("Migration failed for ") + number + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        emit changed();
    }
}

void OldAppDataMigrationProgressController::_handleFailure(const MigrationApiException &e)
{
    const QString message = e.localizedMessage(S::current());
    // Raises the count that lengthens the retry cooldown.
    ++_failureCount;
    ZvLogger::log(QStringLiteral("Migration failed for ") + _parameters.phoneNumber + QStringLiteral(": status=") +
                  QString::number(e.status()) + QStringLiteral(" error=") + e.error());
    _isFailed = true;
    _statusText = message;
    const auto code = e.code();
    // A migration id is kept only for a failed rollback; for any other code the field keeps its
    // value until retry clears it.
    if (code == MigrationErrorCode::rollbackFailed) {
        const QVariant id = e.args().value(QStringLiteral("migrationId"));
        if (id.isValid() && !id.isNull())
            _migrationId = id.toString();
        else
            _migrationId.reset();
    }
    emit changed();
    // After changed is emitted, an expired token sends the page back with the parameters minus the
    // token and the drive flag. fromMap then reads those as empty and false.
    if (code == MigrationErrorCode::expiredAuthToken) {
        MigrationRouteParameters back = _parameters;
        back.authToken.clear();
        QVariantMap map = back.toMap();
        map.remove(QStringLiteral("authToken"));
        map.remove(QStringLiteral("isFromGoogleDrive"));
        emit verificationExpired(map);
    }
}

QCoro::Task<void> OldAppDataMigrationProgressController::_applySuccessfulMigration(MigrationResponse response,
                                                                                  std::optional<QString> settingsFile)
{
    const Korveltems prefs;
    // The migration is marked done before the settings are applied, whatever that step reports.
    prefs.setHasOldAppDataToMigrate(false);
    prefs.setOldAppDataMigrationDone();
    if (settingsFile) {
        SharedPreferencesMigration migration;
        migration.currency = CurrencyEnum::Rial;
        const bool applied = co_await migration.applyFrom(*settingsFile);
        ZvLogger::log(QStringLiteral("Legacy preferences applied after migration: ") +
                      (applied ? QStringLiteral("true") : QStringLiteral("false")));
    }
    const auto store = co_await PreferencesPaymentStore::create();
    // The tokens are always overwritten, even with empty values. The team and user are written
    // only when the answer has them.
    store->_setString(QStringLiteral("apiToken"), response.apiToken);
    store->_setString(QStringLiteral("authToken"), response.authToken);
    // The team the server put the data under: the account session mounts it, and the migrated
    // groups arrive through its sync.
    if (!response.licenseId.isEmpty())
        store->_setString(QStringLiteral("teamId"), response.licenseId);
    if (!response.userId.isEmpty())
        store->_setString(QStringLiteral("userId"), response.userId);
    // The unpacked backup and the filtered settings are no longer needed.
    LegacyMigrationFiles::removeWorkFolder();
}

} // namespace korvel
