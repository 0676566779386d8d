/*
 * Introduces the migration. The page shows an icon, a description of up to six lines, a grouped
 * list of the three kinds of data that are moved, and a footer button that pushes the
 * method-choice route.
 */
#include "migration/view/old_app_data_migration_screen.h"

#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "generated/l10n.h"
#include "migration/view/migration_widgets.h"

namespace korvel {

OldAppDataMigrationScreen::OldAppDataMigrationScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("oldAppDataMigrationScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new MigrationPageBody(s.oldAppDataMigrationScreenTitle(), this);
    outer->addWidget(body);
    auto *col = body->column();
    col->addSpacing(12);
    col->addWidget(tintedCircleIcon(QStringLiteral("convertshape"), 96, 48));
    AppTextOptions d;
    d.type = AppTextEnum::bodyLarge;
    d.textAlign = Qt::AlignHCenter;
    d.maxLines = 6;
    col->addWidget(new AppText(s.oldAppDataMigrationScreenDescription(), d, this));
    col->addSpacing(8);
    // Each pair gives an icon name and a label.
    _section = new _GroupedSection({{QStringLiteral("receipt"), s.oldAppDataMigrationScreenItemChequesFactors()},
                                    {QStringLiteral("Settings"), s.oldAppDataMigrationScreenItemSettings()},
                                    {QStringLiteral("GalleryAdd"), s.oldAppDataMigrationScreenItemImages()}},
                                   this);
    col->addWidget(_section);
    col->addStretch(1);
    // Pushes the method route with no parameters; nothing is carried on from this page.
    _button = AppButton::filled([] { MigrationRoutes::push(MigrationRoutes::method); },
                                s.oldAppDataMigrationScreenChooseMethod());
    body->setFooter(_button);
}

// Wrapped in the shared frame like the other migration pages.
QWidget *OldAppDataMigrationScreen::buildPage() { return new AppScaffold(new OldAppDataMigrationScreen()); }

} // namespace korvel
