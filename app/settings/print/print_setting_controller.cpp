#include "settings/print/print_setting_controller.h"

namespace korvel {

PrintSettingController::PrintSettingController(QObject *parent) : QObject(parent) { getConfig(); }

void PrintSettingController::getConfig()
{
    // The ensure step reads, and inserts the default row only when there is none.
    const auto stored = PrintConfigHandler(_repository).getConfig();
    if (stored.isFailure())
        return; // the page stays as it was
    if (stored.value()) {
        rowUuid = stored.value()->first;
        config = stored.value()->second;
    } else {
        rowUuid.reset();
        config.reset();
    }
    fontSize = config ? config->fontConfig.size : ReportFontSize::medium;
    hasDate = config ? config->hasDate : false;
    hasTime = config ? config->hasTime : false;
    emit changed();
}

void PrintSettingController::updateConfig()
{
    if (!rowUuid || !config)
        return;
    (void)_repository.updateConfig(PrintSettingRepository::configUpdateDto(*rowUuid, *config));
}

void PrintSettingController::setHasDate(bool value)
{
    hasDate = value;
    if (config)
        config = config->copyWith({}, {}, value, {});
    updateConfig();
    emit changed();
}

void PrintSettingController::setHasTime(bool value)
{
    hasTime = value;
    if (config)
        config = config->copyWith({}, {}, {}, value);
    updateConfig();
    emit changed();
}

void PrintSettingController::setFontSize(ReportFontSize value)
{
    fontSize = value;
    if (config)
        config = config->copyWith({}, PrintFontConfig{value}, {}, {});
    updateConfig();
    emit changed();
}

const PrintBusinessProfile *PrintSettingController::profile(const QString &profileId) const
{
    if (!config)
        return nullptr;
    for (const auto &p : config->profiles)
        if (QString::number(p.id) == profileId)
            return &p;
    return nullptr;
}

void PrintSettingController::onProfileChanged(const QString &profileId,
                                              const std::function<PrintBusinessProfile(const PrintBusinessProfile &)> &update)
{
    const PrintBusinessProfile *p = profile(profileId);
    if (!p)
        return;
    config = config->withProfile(p->id, update);
    updateConfig();
}

} // namespace korvel
