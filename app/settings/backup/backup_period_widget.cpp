/*
 * Offers the three backup periods as option cards. A tap writes the choice to the global settings
 * object, whose change signal calls refresh to move the selection mark, including for changes made
 * elsewhere.
 */
#include "settings/backup/backup_period_widget.h"

#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "model/backup_period_enum.h"
#include "settings/sheets/option_card.h"

namespace korvel {

BackupPeriodWidget::BackupPeriodWidget(QWidget *parent) : SettingsSheet(S::current().backupType(), parent)
{
    setObjectName(QStringLiteral("backupPeriodWidget"));
    for (BackupPeriodEnum period : {BackupPeriodEnum::daily, BackupPeriodEnum::weekly, BackupPeriodEnum::monthly})
        addCard(new OptionCard(backupPeriodText(period), [period] { KorvelGlobal::instance()->setBackupPeriod(period); }));
    connect(KorvelGlobal::instance(), &KorvelGlobal::backupPeriodChanged, this, &BackupPeriodWidget::refresh);
    refresh();
}

void BackupPeriodWidget::refresh()
{
    // Card position is compared with the enum's integer value, so the cards must follow enum
    // order. A stored value outside 0..2 selects no card.
    const int current = int(KorvelGlobal::instance()->backupPeriod());
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->setSelected(i == current);
}

} // namespace korvel
