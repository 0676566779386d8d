#pragma once
// The sheet choosing how often the automatic backup runs: daily, weekly, monthly. A choice is
// stored at once (its day count under "backupPeriod") and the sheet stays open.
#include "settings/sheets/default_settings_sheets.h"

namespace korvel {

class BackupPeriodWidget : public SettingsSheet {
    Q_OBJECT
public:
    explicit BackupPeriodWidget(QWidget *parent = nullptr);

private:
    void refresh();
};

} // namespace korvel
