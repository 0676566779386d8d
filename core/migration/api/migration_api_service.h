#pragma once
// The backend calls of the one-time migration: request an SMS code, exchange it for an
// authentication token, and upload the older app's database, pictures and settings in one
// multipart request. Every failure the server or the transport reports is a MigrationApiException.
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "migration/api/migration_api_exception.h"
#include "migration/api/migration_models.h"

namespace korvel {

class MigrationApiService {
public:
    using Json = nlohmann::ordered_json;
    using ProgressCallback = std::function<void(qint64 sent, qint64 total)>;

    static inline const QString generatePinPath = QStringLiteral("/payment-api/auth/pin/generate");
    static inline const QString verifyPinPath = QStringLiteral("/payment-api/auth/pin/verify");
    static inline const QString migratePath = QStringLiteral("/public/migration/korvel");

    // The base URL of the selected backend, fixed now.
    MigrationApiService();
    explicit MigrationApiService(QString baseUrl);
    ~MigrationApiService();

    QCoro::Task<void> generatePin(QString mobile);
    // The authentication token of the answer's data.
    QCoro::Task<QString> verifyPin(QString mobile, QString pin);
    // images and preferences are optional. Throws MigrationApiException, or std::runtime_error for
    // a missing file or an answer without data.
    QCoro::Task<MigrationResponse> migrate(QString databasePath, std::optional<QString> imagesPath,
                                           ProgressCallback onProgress, std::optional<QString> preferencesPath,
                                           MigrationRequest request);

    // The JSON calls give up after this long (15 s) without connecting, sending or answering.
    // Replaceable for tests.
    static constexpr int defaultJsonTimeoutMs = 15000;
    static int jsonTimeoutMs();
    static void setJsonTimeoutMs(int ms);
    // The upload may take as long as it needs while bytes move; it gives up only when nothing has
    // moved for this long (a stalled connection would otherwise keep the progress page waiting
    // for ever). Replaceable for tests.
    static int uploadStallTimeoutMs();
    static void setUploadStallTimeoutMs(int ms);

    // The answer check: throws when the body is an object with a negative status.
    static void _throwIfError(const QByteArray &body);

private:
    QCoro::Task<QByteArray> _postJson(QString path, Json body);

    static QNetworkAccessManager &network();

    QString _baseUrl;
};

} // namespace korvel
