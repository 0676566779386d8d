#pragma once
// The run of the migration upload behind the progress page: builds the request, normalises the
// older app's settings, uploads through MigrationApiService with progress, and on success takes
// over the account's tokens, the team and the older settings. Retries are rate limited.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "migration/api/migration_models.h"

namespace korvel {

class MigrationApiException;
class MigrationApiService;

// What the migration pages hand each other (every key optional).
struct MigrationRouteParameters {
    QString filePath;
    std::optional<QString> imagesFilePath;
    std::optional<QString> preferencesFilePath;
    QString phoneNumber;
    QString authToken;
    bool isFromGoogleDrive = false;

    QVariantMap toMap() const;
    static MigrationRouteParameters fromMap(const QVariantMap &map);
};

class OldAppDataMigrationProgressController : public QObject {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool isSuccess READ isSuccess NOTIFY changed)
    Q_PROPERTY(bool isFailed READ isFailed NOTIFY changed)

public:
    using Clock = std::function<qint64()>; // epoch ms

    explicit OldAppDataMigrationProgressController(MigrationRouteParameters parameters, QObject *parent = nullptr);
    ~OldAppDataMigrationProgressController() override;

    // Starts the upload (not awaited: the page follows the observable fields).
    void onInit();
    // Starts again after a failure; does nothing while cooling down.
    void retry();
    // The run itself, awaitable for tests.
    QCoro::Task<void> _startMigration();

    double progress() const { return _progress; }
    const QString &statusText() const { return _statusText; }
    bool isSuccess() const { return _isSuccess; }
    bool isFailed() const { return _isFailed; }
    const std::optional<QString> &migrationId() const { return _migrationId; }
    const QList<MigrationSkip> &skipped() const { return _skipped; }
    int failureCount() const { return _failureCount; }
    bool isRunning() const { return _running; }
    const MigrationRouteParameters &parameters() const { return _parameters; }

    bool _isCoolingDown() const;
    // Whether the page may be left: not while a run is in flight.
    bool canLeave() const { return _isSuccess || _isFailed; }

    void setClock(Clock clock) { _clock = std::move(clock); }
    // The service is made per run from the selected backend unless one is given (tests).
    void setServiceFactory(std::function<std::unique_ptr<MigrationApiService>()> factory)
    {
        _serviceFactory = std::move(factory);
    }

signals:
    void changed();
    // The verification expired: the page goes back to the code page with these parameters.
    void verificationExpired(const QVariantMap &parameters);
    // The upload succeeded and the tokens, team and settings were taken over.
    void migrationSucceeded(const QString &licenseId);

private:
    void _handleFailure(const MigrationApiException &e);
    QCoro::Task<void> _applySuccessfulMigration(MigrationResponse response, std::optional<QString> settingsFile);
    std::optional<QString> _zipLegacyImages() const { return std::nullopt; }
    void setProgress(double p);
    qint64 now() const;

    MigrationRouteParameters _parameters;
    double _progress = 0;
    QString _statusText;
    bool _isSuccess = false;
    bool _isFailed = false;
    bool _running = false;
    std::optional<QString> _migrationId;
    QList<MigrationSkip> _skipped;
    int _failureCount = 0;
    std::optional<qint64> _lastStartedAt;
    Clock _clock;
    std::function<std::unique_ptr<MigrationApiService>()> _serviceFactory;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace korvel
