#pragma once
// The update check request: "/public/check-update" on the backend through the application's HTTP
// client. Never throws; a failed call or a malformed answer is a FailureModel.
#include <QCoro/QCoroTask>
#include <QString>

#include "shared/failure_model.h"
#include "update_checker/check_update_model.h"

namespace korvel {

class UpdateCheckRepository {
public:
    // The backend of the global state (KorvelGlobal::korvelBaseUrl, KorvelGlobal::backendApiKey).
    UpdateCheckRepository();
    UpdateCheckRepository(QString baseUrl, QString apiKey);

    QCoro::Task<Result<CheckUpdateModel>> checkUpdate(CheckUpdateDto dto);

private:
    QString _baseUrl;
    QString _apiKey;
};

} // namespace korvel
