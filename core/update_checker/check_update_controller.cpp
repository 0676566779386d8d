/*
 * Runs the update check for this build and publishes its progress as one status. setStatus
 * replaces the status and emits statusChanged. checkUpdate sets loading, awaits the request with
 * currentDto, then sets failure or success.
 */
#include "update_checker/check_update_controller.h"

#include "global/korvel_global.h"
#include "update_checker/update_check_repository.h"

namespace korvel {

CheckUpdateController::CheckUpdateController(Request request, QObject *parent)
    : QObject(parent), _request(std::move(request))
{
    // An empty function falls back to a fresh UpdateCheckRepository on each call, built from the
    // global backend settings, so tests can pass their own request instead.
    if (!_request)
        _request = [](CheckUpdateDto dto) { return UpdateCheckRepository().checkUpdate(std::move(dto)); };
}

CheckUpdateDto CheckUpdateController::currentDto()
{
    auto *g = KorvelGlobal::instance();
    CheckUpdateDto dto;
    dto.appSourceKey = appSourceName(g->appSourceKey());
    dto.versionCode = g->buildNumber();
    return dto;
}

void CheckUpdateController::setStatus(ApiStatus<CheckUpdateModel> status)
{
    _status = std::move(status);
    emit statusChanged();
}

QCoro::Task<void> CheckUpdateController::checkUpdate()
{
    setStatus(ApiStatus<CheckUpdateModel>::loading());
    const Result<CheckUpdateModel> result = co_await _request(currentDto());
    if (result.isFailure())
        setStatus(ApiStatus<CheckUpdateModel>::failure(result.failure()));
    else
        setStatus(ApiStatus<CheckUpdateModel>::success(result.value()));
}

} // namespace korvel
