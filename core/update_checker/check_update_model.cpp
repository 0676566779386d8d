/*
 * Maps UpdateStatus to display keys and from wire text, writes the request body and reads the
 * answer's data object into a CheckUpdateModel. A missing or non-text status fails early.
 */
#include "update_checker/check_update_model.h"

#include "utils/json_fields.h"

#include <nlohmann/json.hpp>

namespace korvel {

QString updateStatusText(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::force_update: return QStringLiteral("UpdateStatus.force_update");
    case UpdateStatus::updated: return QStringLiteral("UpdateStatus.updated");
    case UpdateStatus::needs_update: return QStringLiteral("UpdateStatus.needs_update");
    }
    // Reached only for a value outside the three enumerators, which gives an empty text.
    return QString();
}

std::optional<UpdateStatus> updateStatusFromWire(const QString &text)
{
    if (text == QLatin1String("force_update"))
        return UpdateStatus::force_update;
    if (text == QLatin1String("updated"))
        return UpdateStatus::updated;
    if (text == QLatin1String("needs_update"))
        return UpdateStatus::needs_update;
    return std::nullopt;
}

nlohmann::ordered_json CheckUpdateDto::toJson() const
{
    return {{"appKey", appKey.toStdString()},
            {"appSourceKey", appSourceKey.toStdString()},
            {"versionCode", versionCode.toStdString()}};
}

Result<CheckUpdateModel> CheckUpdateModel::fromData(const nlohmann::ordered_json &data)
{
    if (!data.is_object())
        return FailureModel(QStringLiteral("The update answer carries no data."));
    const auto status = data.find("updateStatus");
    // Checked before building, so a status that is not a text fails as a result instead of making
    // get<std::string> throw.
    if (status == data.end() || !status->is_string())
        return FailureModel(QStringLiteral("The update answer carries no update status."));
    CheckUpdateModel m;
    m.latestVersionName = textField(data, "latestVersionName");
    m.updateLink = textField(data, "updateLink");
    // An unknown text such as "obsolete" is kept as a success with no status. Then asksToUpdate is
    // false and the check does not fail.
    m.status = updateStatusFromWire(QString::fromStdString(status->get<std::string>()));
    return m;
}

} // namespace korvel
