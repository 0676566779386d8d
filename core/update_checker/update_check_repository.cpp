/*
 * Sends the update check body to the backend and reads its answer. A failure from the HTTP client
 * is passed on unchanged; otherwise the answer's data member is parsed.
 */
#include "update_checker/update_check_repository.h"

#include <nlohmann/json.hpp>

#include "global/korvel_global.h"
#include "http/app_http_client.h"

namespace korvel {

UpdateCheckRepository::UpdateCheckRepository()
    : UpdateCheckRepository(KorvelGlobal::instance()->korvelBaseUrl(), KorvelGlobal::backendApiKey())
{
}

UpdateCheckRepository::UpdateCheckRepository(QString baseUrl, QString apiKey)
    : _baseUrl(std::move(baseUrl)), _apiKey(std::move(apiKey))
{
}

QCoro::Task<Result<CheckUpdateModel>> UpdateCheckRepository::checkUpdate(CheckUpdateDto dto)
{
    AppHttpClient client(_baseUrl, _apiKey);
    Result<AppHttpClient::Json> answer = co_await client.post(QStringLiteral("/public/check-update"), dto.toJson());
    if (answer.isFailure())
        co_return answer.failure();
    const auto &body = answer.value();
    // A body that is not an object, or has no data member, passes null, which fromData reports as
    // a failure.
    const auto data = body.is_object() && body.contains("data") ? body["data"] : nlohmann::ordered_json();
    co_return CheckUpdateModel::fromData(data);
}

} // namespace korvel
