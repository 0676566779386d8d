#pragma once
// The print configuration being edited on the advanced print settings pages: read once, written
// whole to its row on every change (no save button).
#include <QObject>
#include <optional>

#include "report/print_setting_repository.h"
#include "report/report_profile_images.h"
#include "shared/failure_model.h"

class QImage;

namespace korvel {

class PrintSettingController : public QObject {
    Q_OBJECT
public:
    explicit PrintSettingController(QObject *parent = nullptr);

    // Reads the row; inserts the default row first when the workspace has none.
    void getConfig();
    void updateConfig();

    std::optional<QString> rowUuid;
    std::optional<ReportPrintConfig> config;
    ReportFontSize fontSize = ReportFontSize::medium;
    bool hasDate = false;
    bool hasTime = false;

    void setHasDate(bool value);
    void setHasTime(bool value);
    void setFontSize(ReportFontSize value);
    // Replaces the profile(s) of that id (decimal text) by the update of it and writes the record.
    void onProfileChanged(const QString &profileId, const std::function<PrintBusinessProfile(const PrintBusinessProfile &)> &update);
    const PrintBusinessProfile *profile(const QString &profileId) const;

    // The profile's logo, stamp or signature. A picked file is copied into the workspace's media
    // (so it syncs like any attached image) and its media id written into the profile; none
    // clears the id. The new media id, or the failure (the record is then unchanged).
    Result<QString> setProfileImage(const QString &profileId, PrintProfileImage kind, const std::optional<QString> &pickedFile);
    // A drawn signature, stored as a PNG picture the same way; an empty drawing clears it.
    Result<QString> setSignature(const QString &profileId, const QImage &drawing);
    // The local copy of the profile's picture of that kind, when it has one.
    std::optional<QString> profileImageFile(const QString &profileId, PrintProfileImage kind) const;

signals:
    void changed();

private:
    PrintSettingRepository _repository;
};

} // namespace korvel
