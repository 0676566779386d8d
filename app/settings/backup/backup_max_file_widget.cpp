/*
 * Offers the three kept-backup counts as option cards. A tap writes the choice to the global
 * settings object, whose change signal calls refresh to move the selection mark, including for
 * changes made elsewhere.
 */
#include "settings/backup/backup_max_file_widget.h"

#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "model/backup_max_file_enum.h"
#include "settings/sheets/option_card.h"

namespace korvel {

BackupMaxFileWidget::BackupMaxFileWidget(QWidget *parent) : SettingsSheet(S::current().maximumFiles(), parent)
{
    setObjectName(QStringLiteral("backupMaxFileWidget"));
    for (BackupMaxFileEnum max : {BackupMaxFileEnum::one, BackupMaxFileEnum::five, BackupMaxFileEnum::ten})
        addCard(new OptionCard(backupMaxFilePersianName(max), [max] { KorvelGlobal::instance()->setBackupMaxFile(max); }));
    connect(KorvelGlobal::instance(), &KorvelGlobal::backupMaxFileChanged, this, &BackupMaxFileWidget::refresh);
    refresh();
}

void BackupMaxFileWidget::refresh()
{
    // Card position is compared with the enum's integer value, so the cards must follow enum
    // order. A stored value outside 0..2 selects no card.
    const int current = int(KorvelGlobal::instance()->backupMaxFile());
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->setSelected(i == current);
}

} // namespace korvel
