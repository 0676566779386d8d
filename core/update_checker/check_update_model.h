#pragma once
// The update check's wire records: the request body and the answer's "data" object.
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "shared/failure_model.h"
#include "update_checker/update_status.h"

namespace korvel {

struct CheckUpdateDto {
    QString appKey = QStringLiteral("korvel");
    QString appSourceKey;
    QString versionCode;

    // {"appKey", "appSourceKey", "versionCode"} in that order.
    nlohmann::ordered_json toJson() const;
};

struct CheckUpdateModel {
    std::optional<QString> latestVersionName;
    std::optional<QString> updateLink;
    std::optional<UpdateStatus> status; // none: a status text this build does not know

    // Reads the answer's "data" member. Fails when it is not an object or its "updateStatus" is
    // missing or not a text, so a broken answer ends the check instead of leaving it pending.
    static Result<CheckUpdateModel> fromData(const nlohmann::ordered_json &data);

    // Whether the home screen prompts the user: an optional or a forced update.
    bool asksToUpdate() const
    {
        return status == UpdateStatus::needs_update || status == UpdateStatus::force_update;
    }

    bool operator==(const CheckUpdateModel &) const = default;
};

} // namespace korvel
