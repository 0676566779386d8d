#pragma once
// The sheet choosing how many server backups a manual backup keeps: one, five, ten. A choice is
// stored at once (its count under "backupMaxFile") and the sheet stays open.
#include "settings/sheets/default_settings_sheets.h"

namespace korvel {

class BackupMaxFileWidget : public SettingsSheet {
    Q_OBJECT
public:
    explicit BackupMaxFileWidget(QWidget *parent = nullptr);

private:
    void refresh();
};

} // namespace korvel
