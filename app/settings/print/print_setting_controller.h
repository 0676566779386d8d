#pragma once
// The print configuration being edited on the advanced print settings pages: read once, written
// whole to its row on every change (no save button).
#include <QObject>
#include <optional>

#include "report/print_setting_repository.h"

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

signals:
    void changed();

private:
    PrintSettingRepository _repository;
};

} // namespace korvel
