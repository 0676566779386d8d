/*
 * Builds the backup settings page: a quota card on top, then rows that confirm and run a manual
 * backup, open the period and kept-count sheets, toggle automatic backup and push the server
 * backup list. Row values follow the global settings object through its change signals, while the
 * quota card is rebuilt from _loading and _quota whenever loadQuota starts or ends. Network work
 * runs in coroutines started without awaiting; each keeps a QPointer to the screen and stops after
 * its wait if the screen is gone. A true result from the server list restarts the app at the
 * splash route.
 */
#include "settings/backup/backup_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/themes/base_theme.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "backup/server_backup_repository.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "model/backup_max_file_enum.h"
#include "model/backup_period_enum.h"
#include "settings/backup/backup_max_file_widget.h"
#include "settings/backup/backup_period_widget.h"
#include "settings/common/settings_menu_item.h"
#include "_zv_shared/widgets/layout_clearing.h"

namespace korvel {

namespace {

// A thin rounded bar: a faint track and the fill in the same colour.
class UsageBar : public QWidget {
public:
    // The fraction is expected in 0..1, which barFraction guarantees. The fixed 6 px height with 3
    // px corners gives fully rounded ends.
    UsageBar(double fraction, QColor color, QWidget *parent = nullptr) : QWidget(parent), _fraction(fraction), _color(color)
    {
        setFixedHeight(6);
        setObjectName(QStringLiteral("usageBar"));
    }
    double fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = _color;
        track.setAlphaF(0.15);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 3, 3);
        // A zero or negative fraction leaves only the track visible.
        if (_fraction <= 0)
            return;
        QRectF fill(rect());
        // The fill starts at the left edge with the scaled width; for example, a bar 200 px wide
        // at 0.3 gets a 60 px fill.
        fill.setWidth(fill.width() * _fraction);
        // In right-to-left layouts the fill is moved to end at the right edge (right() + 1 is the
        // widget width), so the 60 px fill above covers x 140 to 200.
        if (layoutDirection() == Qt::RightToLeft)
            fill.moveRight(rect().right() + 1);
        p.setBrush(_color);
        p.drawRoundedRect(fill, 3, 3);
    }

private:
    double _fraction;
    QColor _color;
};

// The label on the start side takes the spare width and the bold, coloured value sits at the end.
// The name becomes the value's object name so it can be found with findChild.
QWidget *labelValueRow(const QString &label, const QString &value, const QColor &valueColor, const QString &name)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(AppText::bodyMedium(label), 1);
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(valueColor).withWeight(700);
    // Numbers read left to right in both languages ("3 / 10", not "10 / 3" in Persian).
    auto *v = new AppText(QChar(0x2066) + value + QChar(0x2069), o);
    v->setObjectName(name);
    h->addWidget(v);
    return row;
}

// Always prints one decimal: 12.46 becomes "12.5" and 50 becomes "50.0".
QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

} // namespace

BackupScreen::BackupScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.backupAndRestore();
    outer->addWidget(new CustomAppBar(bar, this));
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *column = new QWidget(scroll);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(24, 8, 24, 24);
    v->setSpacing(0);

    // The quota card lives in its own host layout, so rebuildQuota can swap the card without
    // disturbing the rows below it.
    auto *quotaHost = new QWidget(column);
    _quotaSlot = new QVBoxLayout(quotaHost);
    _quotaSlot->setContentsMargins(0, 8, 0, 8);
    v->addWidget(quotaHost);

    // Row callbacks capture a QPointer instead of this, so a callback that arrives after the
    // screen is destroyed does nothing.
    QPointer<BackupScreen> self(this);
    v->addWidget(settingsSectionLabel(s.backup()));
    _manualRow = new SettingsMenuItem(QStringLiteral("Download"), s.manualBackup(), [self] {
        if (self)
            self->confirmManualBackup();
    });
    v->addWidget(_manualRow);

    v->addWidget(settingsSectionLabel(s.backupSettings()));
    // Each sheet is created fresh when opened. Its choice reaches this screen only through the
    // global change signals connected below.
    _periodRow = new SettingsMenuItem(QStringLiteral("ClockSquare"), s.backupType(), [self] {
        if (self)
            openBottomSheetOrDialog(self, [](QWidget *) { return new BackupPeriodWidget(); });
    });
    v->addWidget(_periodRow);
    _maxFileRow = new SettingsMenuItem(QStringLiteral("Copy"), s.maximumFilesInAutoBackup(), [self] {
        if (self)
            openBottomSheetOrDialog(self, [](QWidget *) { return new BackupMaxFileWidget(); });
    });
    v->addWidget(_maxFileRow);
    AppTextOptions note;
    note.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
    auto *hint = new AppText(s.maxBackupFileHint(), note);
    hint->setObjectName(QStringLiteral("maxBackupFileHint"));
    hint->setContentsMargins(4, 0, 4, 8);
    v->addWidget(hint);
    // The switch writes straight to the global settings; refreshValues keeps its shown value in
    // step afterwards.
    _autoSwitch = new AppSwitch(s.autoBackup(), KorvelGlobal::instance()->isAutoBackup(),
                                [](bool on) { KorvelGlobal::instance()->setIsAutoBackup(on); }, QStringLiteral("link"),
                                s.autoBackupHint());
    _autoSwitch->setContentsMargins(4, 12, 4, 12);
    v->addWidget(_autoSwitch);

    v->addWidget(settingsSectionLabel(s.restoreInformation()));
    _restoreRow = new SettingsMenuItem(QStringLiteral("Refresh"), s.restoreInformation(), [self] {
        if (!self)
            return;
        // The server list's result comes back through this callback and is handed to
        // onServerListClosed, again only if the screen still exists.
        if (auto *nav = AppNavigator::root())
            nav->pushNamed(RouteNames::backupFiles, {}, {}, {}, [self](const QVariant &result) {
                if (self)
                    self->onServerListClosed(result);
            });
    });
    v->addWidget(_restoreRow);
    v->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);

    // All three settings signals share refreshValues, which rewrites every row value whichever
    // setting changed.
    auto *g = KorvelGlobal::instance();
    connect(g, &KorvelGlobal::backupPeriodChanged, this, &BackupScreen::refreshValues);
    connect(g, &KorvelGlobal::backupMaxFileChanged, this, &BackupScreen::refreshValues);
    connect(g, &KorvelGlobal::isAutoBackupChanged, this, &BackupScreen::refreshValues);
    refreshValues();
    // _loading starts true, so this first build shows the spinner. The coroutine below is started
    // without awaiting and fills the card when the fetch ends.
    rebuildQuota();
    (void)loadQuota();
}

// Wraps a fresh screen in the app scaffold for the router.
QWidget *BackupScreen::buildPage() { return new AppScaffold(new BackupScreen()); }

void BackupScreen::refreshValues()
{
    auto *g = KorvelGlobal::instance();
    _periodRow->setValue(backupPeriodPersianName(g->backupPeriod()));
    _maxFileRow->setValue(S::current().filesWithCount(backupMaxFileCount(g->backupMaxFile())));
    // Compared first: after a tap on the switch, the change signal brings back the value it
    // already shows, so setValue is skipped.
    if (_autoSwitch->value() != g->isAutoBackup())
        _autoSwitch->setValue(g->isAutoBackup());
}

// Thresholds are inclusive. 90 and above gives the theme's error colour, 70 up to under 90 a fixed
// colour, and anything lower (negatives included) the primary colour; for example, 75 picks the
// middle one.
QColor BackupScreen::usageColor(double percent)
{
    if (percent >= 90)
        return baseTheme().errorColor;
    if (percent >= 70)
        return QColor(0xB5, 0x47, 0x08);
    return baseTheme().primaryColor;
}

// Turns a percentage into a 0..1 fill, clamping out-of-range values: 45 becomes 0.45, 130 becomes
// 1.0 and -5 becomes 0.0.
double BackupScreen::barFraction(double percent) { return std::clamp(percent / 100.0, 0.0, 1.0); }

QString BackupScreen::countText(const FileMetadataModel &m)
{
    // Not clamped: a count over the maximum prints as is, for example "12 / 10".
    return QString::number(m.currentFileCount) + QStringLiteral(" / ") + QString::number(m.maxFileCount);
}

QString BackupScreen::storageText(const FileMetadataModel &m)
{
    // Both sizes go through oneDecimal, so 12.46 and 50 give "12.5 / 50.0 MB".
    return oneDecimal(m.totalSizeMB) + QStringLiteral(" / ") + oneDecimal(m.maxTotalSizeMB) + QStringLiteral(" MB");
}

// Replaces whatever the slot shows with one of three states: a centred spinner while loading,
// nothing when no quota is known, or the quota card. _card holds the current widget, or null when
// nothing is shown, so the next call can remove it.
void BackupScreen::rebuildQuota()
{
    if (_card) {
        discardLater(_card);
        _card = nullptr;
    }
    if (_loading) {
        _card = new QWidget;
        auto *h = new QHBoxLayout(_card);
        h->addStretch(1);
        h->addWidget(new AppProgressRing(24));
        h->addStretch(1);
        _card->setObjectName(QStringLiteral("quotaLoading"));
        _quotaSlot->addWidget(_card);
        return;
    }
    // After a failed first load, or when the server returned no quota, the slot stays empty.
    if (!_quota)
        return;
    const S &s = S::current();
    const BaseTheme b = baseTheme();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("quotaCard"));
    card->setStyleSheet(QStringLiteral("QFrame#quotaCard { border: 1px solid %1; border-radius: 12px; }").arg(b.borderColor.name()));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);
    // Each value text and its bar take one colour from the same percentage, so the number and the
    // bar change colour together.
    const double files = _quota->filePercentage();
    const double storage = _quota->storagePercentage();
    v->addWidget(labelValueRow(s.fileCount(), countText(*_quota), usageColor(files), QStringLiteral("fileCountValue")));
    v->addWidget(new UsageBar(barFraction(files), usageColor(files)));
    v->addSpacing(4);
    v->addWidget(labelValueRow(s.usedStorage(), storageText(*_quota), usageColor(storage), QStringLiteral("storageValue")));
    v->addWidget(new UsageBar(barFraction(storage), usageColor(storage)));
    // The format chips appear only when the server lists allowed types. Each type is upper-cased,
    // so "zip" shows as "ZIP".
    if (!_quota->allowedFileTypes.isEmpty()) {
        auto *types = new QWidget;
        auto *h = new QHBoxLayout(types);
        h->setContentsMargins(0, 4, 0, 0);
        h->setSpacing(6);
        h->addWidget(AppText::bodySmall(s.allowedFormats()));
        for (const QString &t : _quota->allowedFileTypes) {
            auto *chip = AppText::labelSmall(t.toUpper());
            chip->setObjectName(QStringLiteral("allowedType"));
            chip->setContentsMargins(6, 2, 6, 2);
            chip->setStyleSheet(QStringLiteral("#allowedType { border: 1px solid %1; border-radius: 6px; }").arg(b.borderColor.name()));
            h->addWidget(chip);
        }
        h->addStretch(1);
        v->addWidget(types);
    }
    _card = card;
    _quotaSlot->addWidget(card);
}

// Shows the spinner, awaits the repository, then rebuilds the card. It is started fire-and-forget
// from the constructor and awaited after a manual backup.
QCoro::Task<void> BackupScreen::loadQuota()
{
    QPointer<BackupScreen> self(this);
    _loading = true;
    rebuildQuota();
    const Result<std::optional<FileMetadataModel>> quota = co_await ServerBackupRepository::fetchQuota();
    if (quota.isFailure()) // the earlier quota stays; nothing is shown for it
        ZvLogger::log(QStringLiteral("Error loading backup metadata: ") + quota.failure().message());
    // The screen may have been closed during the fetch, and the members below belong to it.
    if (!self)
        co_return;
    // A successful fetch replaces _quota even when it carries no value, which empties the slot on
    // the rebuild below.
    if (quota.isOk())
        _quota = quota.value();
    _loading = false;
    rebuildQuota();
}

// Returns the opened route. The Yes button closes it before starting the backup, so the
// confirmation is gone before the loading overlay appears.
ModalRoute *BackupScreen::confirmManualBackup()
{
    const S &s = S::current();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("manualBackupConfirm"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    v->addWidget(AppText::titleMedium(s.backup()));
    v->addWidget(AppText::bodyMedium(s.backupManualConfirm()));
    QPointer<BackupScreen> self(this);
    QPointer<QWidget> holder(content);
    // holder guards the dialog content, which may already be destroyed when the button fires;
    // ModalRoute::of finds the route that hosts it.
    v->addWidget(new SubmitCancelButtons(s.yes(), [self, holder] {
        if (holder)
            if (ModalRoute *route = ModalRoute::of(holder))
                route->close();
        if (self)
            (void)self->runManualBackup();
    }));
    return openAppDialog(content, this, true, 420);
}

QCoro::Task<void> BackupScreen::runManualBackup()
{
    QPointer<BackupScreen> self(this);
    // The overlay is parented to the top-level window so it covers the whole window. A QPointer is
    // kept because the window can destroy the overlay during the wait.
    QPointer<OverlayLoadingWidget> overlay = new OverlayLoadingWidget(S::current().backingUp(), std::nullopt, window());
    overlay->setObjectName(QStringLiteral("backupOverlay"));
    overlay->show();
    const Result<void> done = co_await ServerBackupRepository::runManualBackup();
    if (overlay)
        overlay->deleteLater();
    if (!self)
        co_return; // the handler has recorded the backup already
    // A failure shows the message and leaves the quota card as it was.
    if (done.isFailure()) {
        KorvelToast::showErrorToast(self, done.failure().message());
        co_return;
    }
    KorvelToast::showSuccessToast(self, S::current().backupSuccess());
    // Awaited so the card shows the file count and storage after the new backup.
    co_await loadQuota();
}

// Only a valid true result replaces the whole navigation with the splash route. Closing the list
// without a result, or with false, leaves this screen as it is.
void BackupScreen::onServerListClosed(const QVariant &result)
{
    if (result.isValid() && result.toBool())
        if (auto *nav = AppNavigator::root())
            nav->replaceNamed(RouteNames::splash);
}

} // namespace korvel
