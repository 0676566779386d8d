/*
 * Builds the notice shown before the Google Drive sign-in: a cloud circle, a centred title, a
 * warning text and submit and cancel buttons. Confirming closes the enclosing modal, when there is
 * one, and then pushes the Drive backups page. open builds a fresh instance each time and shows it
 * through showAppDialog over the context, and the call's result is discarded.
 */
#include "migration/view/old_app_data_migration_google_drive_warning_dialog.h"

#include <QVBoxLayout>

#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "generated/l10n.h"
#include "migration/view/migration_widgets.h"

namespace korvel {

OldAppDataMigrationGoogleDriveWarningDialog::OldAppDataMigrationGoogleDriveWarningDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("oldAppDataMigrationGoogleDriveWarningDialog"));
    const S &s = S::current();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 24, 0, 0);
    v->setSpacing(12);
    v->addWidget(tintedCircleIcon(QStringLiteral("cloud"), 64, 32));
    AppTextOptions t;
    t.type = AppTextEnum::titleMedium;
    t.textAlign = Qt::AlignHCenter;
    auto *title = new AppText(s.oldAppDataMigrationOptionGoogleDriveTitle(), t, this);
    v->addWidget(title);
    AppTextOptions b;
    b.type = AppTextEnum::bodyMedium;
    b.textAlign = Qt::AlignHCenter;
    auto *textBox = new QWidget(this);
    auto *tl = new QVBoxLayout(textBox);
    tl->setContentsMargins(24, 0, 24, 8);
    tl->addWidget(new AppText(s.oldAppDataMigrationGoogleDriveWarning(), b, textBox));
    v->addWidget(textBox);
    // The notice is closed before the Drive page is pushed. Outside a modal route, ModalRoute::of
    // gives null and only the push happens.
    _buttons = new SubmitCancelButtons(s.oldAppDataMigrationGoogleDriveWarningConfirm(), [this] {
        if (ModalRoute *r = ModalRoute::of(this))
            r->close();
        MigrationRoutes::push(MigrationRoutes::googleDrive);
    });
    v->addWidget(_buttons);
}

void OldAppDataMigrationGoogleDriveWarningDialog::open(QWidget *context)
{
    (void)showAppDialog(new OldAppDataMigrationGoogleDriveWarningDialog(), context, true, 420);
}

} // namespace korvel
