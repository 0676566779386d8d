/*
 * Holds the print configuration read through PrintConfigHandler together with its row id, and
 * mirrors the font size and the date and time flags in plain fields for the pages. Each setter
 * updates its mirror, rebuilds the config with copyWith, writes the whole config through
 * updateConfig and emits changed. Profile edits go through onProfileChanged, which finds the
 * profile by its id text and replaces it. Picture edits first attach the file to the workspace
 * media and then store the media id the same way.
 */
#include "settings/print/print_setting_controller.h"

#include <QImage>
#include <QTemporaryDir>

#include "media_store/media_repo.h"

namespace korvel {

// Loads in the constructor, so a page can test config right after making the controller.
PrintSettingController::PrintSettingController(QObject *parent) : QObject(parent) { getConfig(); }

void PrintSettingController::getConfig()
{
    // The ensure step reads, and inserts the default row only when there is none.
    const auto stored = PrintConfigHandler(_repository).getConfig();
    // On a failed read nothing is reset and changed is not emitted, so the previous values stay.
    if (stored.isFailure())
        return; // the page stays as it was
    if (stored.value()) {
        rowUuid = stored.value()->first;
        config = stored.value()->second;
    } else {
        rowUuid.reset();
        config.reset();
    }
    // Without a config, the mirrors fall back to medium size with both switches off.
    fontSize = config ? config->fontConfig.size : ReportFontSize::medium;
    hasDate = config ? config->hasDate : false;
    hasTime = config ? config->hasTime : false;
    emit changed();
}

void PrintSettingController::updateConfig()
{
    // Nothing is written until both a row id and a config are loaded.
    if (!rowUuid || !config)
        return;
    (void)_repository.updateConfig(PrintSettingRepository::configUpdateDto(*rowUuid, *config));
}

void PrintSettingController::setHasDate(bool value)
{
    // The mirror changes even without a config, so the switch keeps its state although nothing is
    // saved.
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

// A linear search that compares the decimal text of each id, so id 12 matches "12". The pointer
// points into config and is valid only until config is replaced.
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
    // onProfileChanged emits no changed signal of its own; only setProfileImage emits one after
    // it.
    config = config->withProfile(p->id, update);
    updateConfig();
}

Result<QString> PrintSettingController::setProfileImage(const QString &profileId, PrintProfileImage kind,
                                                       const std::optional<QString> &pickedFile)
{
    if (!profile(profileId))
        return FailureModel(QStringLiteral("No print profile with id ") + profileId);
    // catchToResult turns an exception from attach into a failure, which returns before the
    // profile is touched. No picked file gives an empty id, which setMediaId writes in place of
    // the old one.
    Result<QString> mediaId = pickedFile ? catchToResult([&] { return MediaRepo::forMountedWorkspace().attach(*pickedFile); })
                                         : Result<QString>(QString());
    if (mediaId.isFailure())
        return mediaId;
    const QString id = mediaId.value();
    onProfileChanged(profileId, [&](const PrintBusinessProfile &old) {
        PrintBusinessProfile p = old;
        ReportProfileImages::setMediaId(p, kind, id);
        return p;
    });
    emit changed();
    return id;
}

Result<QString> PrintSettingController::setSignature(const QString &profileId, const QImage &drawing)
{
    if (drawing.isNull())
        return setProfileImage(profileId, PrintProfileImage::signature, std::nullopt);
    // The media store takes files: the drawing passes through a private temporary one.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("signature.png"));
    if (!dir.isValid() || !drawing.save(file, "PNG"))
        return FailureModel(QStringLiteral("The signature could not be written"));
    return setProfileImage(profileId, PrintProfileImage::signature, file);
}

std::optional<QString> PrintSettingController::profileImageFile(const QString &profileId, PrintProfileImage kind) const
{
    const PrintBusinessProfile *p = profile(profileId);
    return p ? ReportProfileImages::localFile(ReportProfileImages::mediaIdOf(*p, kind)) : std::nullopt;
}

} // namespace korvel
