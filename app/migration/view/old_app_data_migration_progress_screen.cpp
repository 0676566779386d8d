/*
 * Shows one migration run driven by OldAppDataMigrationProgressController. buildPage creates the
 * controller, the screen and its frame, and only then calls onInit, so the screen is already
 * connected when the run starts. Every changed signal calls redraw, which rebuilds the whole view
 * from the controller's state. When the controller reports that verification expired, the code
 * page takes the place of this one.
 */
#include "migration/view/old_app_data_migration_progress_screen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "migration/view/migration_widgets.h"

namespace korvel {

namespace {

// An empty, centred text of the given type, which the constructor or redraw fills in.
AppText *centred(AppTextEnum type, QWidget *parent)
{
    AppTextOptions o;
    o.type = type;
    o.textAlign = Qt::AlignHCenter;
    return new AppText(QString(), o, parent);
}

} // namespace

OldAppDataMigrationProgressScreen::OldAppDataMigrationProgressScreen(OldAppDataMigrationProgressController *controller,
                                                                     QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("oldAppDataMigrationProgressScreen"));
    // The screen owns the controller, so both are destroyed together.
    controller->setParent(this);
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new MigrationPageBody(s.oldAppDataMigrationProgressTitle(), this);
    outer->addWidget(body);
    auto *col = body->column();
    col->addSpacing(24);
    // The spinner, tick and cross share one fixed-height box. Under redraw's rules exactly one of
    // them is visible.
    auto *picture = new QWidget(this);
    picture->setFixedHeight(80);
    auto *pl = new QHBoxLayout(picture);
    pl->setContentsMargins(0, 0, 0, 0);
    _spinner = new AppProgressRing(72, 4, {}, picture);
    _done = new SvgIcon(QStringLiteral("check_circle"), 80, appTheme().colors().successColor, false, picture);
    _failed = new SvgIcon(QStringLiteral("error_circle"), 80, appTheme().colors().errorColor, false, picture);
    for (QWidget *w : {static_cast<QWidget *>(_spinner), static_cast<QWidget *>(_done), static_cast<QWidget *>(_failed)})
        pl->addWidget(w, 0, Qt::AlignCenter);
    col->addWidget(picture);
    _headline = centred(AppTextEnum::titleLarge, this);
    col->addWidget(_headline);
    auto *desc = centred(AppTextEnum::bodyMedium, this);
    desc->setText(s.oldAppDataMigrationProgressDescription());
    col->addWidget(desc);
    _bar = new QProgressBar(this);
    // The 0 to 1000 range gives finer steps than percent; redraw scales the controller's progress
    // by 1000 to fit it.
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(8);
    col->addWidget(_bar);
    _status = centred(AppTextEnum::bodyMedium, this);
    col->addWidget(_status);
    _skipped = centred(AppTextEnum::bodySmall, this);
    col->addWidget(_skipped);
    _support = centred(AppTextEnum::bodySmall, this);
    col->addWidget(_support);
    // Retry holds a QPointer, so a press after the controller is gone does nothing.
    QPointer<OldAppDataMigrationProgressController> c(controller);
    _retry = AppButton::filled(
        [c] {
            if (c)
                c->retry();
        },
        s.retry());
    _retry->setFixedWidth(180);
    auto *retryRow = new QHBoxLayout();
    retryRow->addStretch(1);
    retryRow->addWidget(_retry);
    retryRow->addStretch(1);
    col->addLayout(retryRow);
    _hint = centred(AppTextEnum::bodySmall, this);
    _hint->setText(s.oldAppDataMigrationInstallPreviousVersionHint());
    col->addWidget(_hint);
    col->addStretch(1);

    connect(controller, &OldAppDataMigrationProgressController::changed, this, &OldAppDataMigrationProgressScreen::redraw);
    // The controller supplies the parameters for the code page.
    connect(controller, &OldAppDataMigrationProgressController::verificationExpired, this,
            [](const QVariantMap &parameters) { MigrationRoutes::replace(MigrationRoutes::otp, parameters); });
    // Draws the state before any signal arrives.
    redraw();
}

void OldAppDataMigrationProgressScreen::redraw()
{
    const S &s = S::current();
    const auto &c = appTheme().colors();
    // Failure wins over success: if both flags are set, the cross, the error headline and the
    // error-coloured bar show.
    const bool failed = _controller->isFailed();
    const bool success = _controller->isSuccess();
    _spinner->setVisible(!failed && !success);
    _done->setVisible(success && !failed);
    _failed->setVisible(failed);
    _headline->setText(failed ? s.oldAppDataMigrationProgressHeadlineError()
                              : success ? s.oldAppDataMigrationProgressHeadlineSuccess()
                                        : s.oldAppDataMigrationProgressHeadline());
    // A progress of 0.4375 becomes 437, with the fraction truncated.
    _bar->setValue(int(_controller->progress() * 1000));
    const QColor barColor = failed ? c.errorColor : c.primaryColor;
    _bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;border-radius:4px;background:%1;}"
                                       "QProgressBar::chunk{border-radius:4px;background:%2;}")
                            .arg(appTheme().outlinedSideColor().name(), barColor.name()));
    _status->setText(_controller->statusText());
    // The light green of success is kept for the dark look; on white it is darkened to stay legible.
    const QColor successText = appTheme().isLight() ? c.successColor.darker(135) : c.successColor;
    const QColor statusColor = failed ? c.errorColor : success ? successText : c.primaryColor;
    _status->setStyle(appTheme().textStyle(AppTextEnum::bodyMedium).withColor(statusColor));
    // The skipped line appears only after success and only when something was skipped, and it is
    // given the count of skipped items.
    const bool showSkipped = success && !_controller->skipped().isEmpty();
    _skipped->setVisible(showSkipped);
    if (showSkipped)
        _skipped->setText(s.oldAppDataMigrationSkippedSummary(_controller->skipped().size()));
    // The support line shows whenever the controller has a migration id, whatever the outcome.
    _support->setVisible(_controller->migrationId().has_value());
    if (_controller->migrationId())
        _support->setText(s.oldAppDataMigrationRollbackFailedId(*_controller->migrationId()));
    _retry->setVisible(failed);
    _hint->setVisible(failed);
}

void OldAppDataMigrationProgressScreen::onBack()
{
    // While canLeave is false the user stays and gets a notice; otherwise the root navigator, if
    // there is one, pops the page.
    if (!_controller->canLeave()) {
        KorvelToast::showErrorToast(this, S::current().oldAppDataMigrationProgressBackWarning());
        return;
    }
    if (AppNavigator *nav = AppNavigator::root())
        nav->pop();
}

QWidget *OldAppDataMigrationProgressScreen::buildPage(const QVariantMap &parameters)
{
    auto *controller = new OldAppDataMigrationProgressController(MigrationRouteParameters::fromMap(parameters));
    // The migrated team becomes the account's team, so its workspace mounts and its data arrives.
    QObject::connect(controller, &OldAppDataMigrationProgressController::migrationSucceeded, controller,
                     [](const QString &teamId) { QCoro::connect(KorvelHollbexPayment::adoptMigratedAccount(teamId), qApp, [] {}); });
    auto *screen = new OldAppDataMigrationProgressScreen(controller);
    AppScaffoldOptions o;
    QPointer<OldAppDataMigrationProgressScreen> s(screen);
    o.onBack = [s] {
        if (s)
            s->onBack();
    };
    auto *page = new AppScaffold(screen, o);
    // Started last, after the screen has connected to the controller's signals.
    controller->onInit();
    return page;
}

} // namespace korvel
