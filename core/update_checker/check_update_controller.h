#pragma once
// The home screen's update check: one status, idle at creation, loading while the request runs,
// then success with the answer or failure. No widgets: the home screen follows statusChanged.
#include <QObject>
#include <QCoro/QCoroTask>
#include <functional>

#include "shared/api_status.h"
#include "update_checker/check_update_model.h"

namespace korvel {

class CheckUpdateController : public QObject {
    Q_OBJECT
public:
    using Request = std::function<QCoro::Task<Result<CheckUpdateModel>>(CheckUpdateDto)>;

    // Without a request the backend of the global state is asked.
    explicit CheckUpdateController(Request request = {}, QObject *parent = nullptr);

    const ApiStatus<CheckUpdateModel> &status() const { return _status; }

    // The request body of this build: its source key and build number.
    static CheckUpdateDto currentDto();

    QCoro::Task<void> checkUpdate();

signals:
    void statusChanged();

private:
    void setStatus(ApiStatus<CheckUpdateModel> status);
    Request _request;
    ApiStatus<CheckUpdateModel> _status;
};

} // namespace korvel
