/*
 * Frames a page body for the desktop: optionally a title bar, a side bar, an app bar, a
 * width-limited body and a floating button, then a divider line and, when asked, a footer. The
 * footer shows the version, today's date, the last sync and the last backup; its sync and backup
 * elements are refreshed from change signals of the sync service and the global settings object.
 * Back, Escape and side-bar choices act on the root AppNavigator. A process-wide callback set
 * through setBackupCheck runs once, after a delay, the first time each opted-in scaffold is shown.
 */
#include "_core/scaffold/app_scaffold.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "global/korvel_global.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/current_index.h"
#include "_core/scaffold/desktop_side_bar.h"
#include "_core/scaffold/desktop_title_bar.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "utils/date_time_utils.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "sync/sync_status_service.h"
#include "workspace/workspace_services.h"

namespace korvel {

namespace {

// Shared by every scaffold; setBackupCheck replaces it, and while it is empty no check runs.
std::function<void(QWidget *)> &backupCheck()
{
    static std::function<void(QWidget *)> check;
    return check;
}

// A 1×16 upright separator; autoFillBackground paints the Window colour, which is set to the
// theme's divider colour.
QWidget *shortDivider(QWidget *parent)
{
    auto *d = new QWidget(parent);
    d->setFixedSize(1, 16);
    d->setAutoFillBackground(true);
    QPalette p = d->palette();
    p.setColor(QPalette::Window, appTheme().dividerColor());
    d->setPalette(p);
    return d;
}

AppText *footerText(const QString &text, const QColor &color, QWidget *parent)
{
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodySmall).withSize(12).withColor(color);
    o.maxLines = 1;
    return new AppText(text, o, parent);
}

// A strip that runs an action on a click, around footer elements.
class TapArea : public QWidget {
public:
    TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acting on release, and only inside the strip, lets a press that is dragged out do nothing.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (_onTap && rect().contains(e->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The distribution source as the footer names it: this build's in the UI language.
QString sourceName(AppSource source)
{
    return source == AppSource::win64 ? S::current().desktop() : appSourceName(source);
}

class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Painted on every paint event, so the line takes the theme's divider colour of that moment.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), appTheme().dividerColor());
    }
};

} // namespace

AppScaffold::AppScaffold(QWidget *body, Options options, QWidget *parent)
    : QWidget(parent), _body(body), _options(std::move(options))
{
    setObjectName(QStringLiteral("appScaffold"));
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Even without the frame, the divider and the optional footer below are still added.
    if (!_options.desktopFrame) {
        // The bare body: no width cap, no bars, no app bar.
        outer->addWidget(_body, 1);
    } else {
        RxValue<QString> *search = _options.searchController;
        // Without an explicit controller, a descendant of the body named "searchController" is
        // used; if that notifier is not an RxValue<QString>, the cast gives null and the title bar
        // gets no search.
        if (!search && body)
            if (auto *own = body->findChild<RxNotifier *>(QStringLiteral("searchController")))
                search = dynamic_cast<RxValue<QString> *>(own);
        _titleBar = new DesktopTitleBar({_options.showTitleBarTools, _options.showSearch, search}, this);
        outer->addWidget(_titleBar);
        auto *row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (_options.showSideBar) {
            // The bar stands at the start side: the right in a right-to-left layout.
            _sideBar = new DesktopSideBar([this](int index) { selectPage(index); }, currentIndex().value(), this);
            row->addWidget(_sideBar);
            // The bar's edge toward the page.
            auto *edge = new Divider(this);
            edge->setFixedWidth(1);
            row->addWidget(edge);
        }
        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("scaffoldPage"));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        if (_options.appBar)
            pageLayout->addWidget(_options.appBar);
        // With limitBodyWidth the box receives 660 as its width limit; otherwise it gets none and
        // the body takes the full width.
        auto *box = new QuenloftBox(_body, _options.limitBodyWidth ? std::optional<int>(660) : std::nullopt, page);
        pageLayout->addWidget(box, 1);
        // The button is parented to the page but kept out of its layout, and raised so it stays
        // above the body.
        if (_options.floatingActionButton) {
            _options.floatingActionButton->setParent(page);
            _options.floatingActionButton->raise();
        }
        row->addWidget(page, 1);
        outer->addLayout(row, 1);
    }

    auto *divider = new Divider(this);
    divider->setFixedHeight(1);
    outer->addWidget(divider);
    if (_options.showFooter) {
        _footer = buildFooter();
        outer->addWidget(_footer);
    }
}

AppScaffold::~AppScaffold() = default;

void AppScaffold::paintEvent(QPaintEvent *)
{
    // Pages lie on the look's background, whatever the desktop palette says.
    QPainter p(this);
    p.fillRect(rect(), baseTheme().backgroundColor);
}

void AppScaffold::setBackupCheck(std::function<void(QWidget *page)> check)
{
    backupCheck() = std::move(check);
}

// Acts on the first show only: focus goes to the scaffold so keyPressEvent sees Escape, and the
// backup check is scheduled.
void AppScaffold::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_shownOnce)
        return;
    _shownOnce = true;
    if (_options.handleEscape)
        setFocus();
    if (_options.checkLastBackup && backupCheck()) {
        QPointer<AppScaffold> self(this);
        // The timer is tied to this scaffold and the QPointer is checked again; the callback is
        // read anew when the timer fires, so one cleared in the meantime is skipped.
        QTimer::singleShot(backupCheckDelayMs, this, [self] {
            if (self && backupCheck())
                backupCheck()(self);
        });
    }
}

void AppScaffold::selectPage(int index)
{
    // Returns the root navigator to the home page first, then switches the side-bar index.
    auto go = [index] {
        if (auto *nav = AppNavigator::root())
            nav->popUntil(RouteNames::home);
        currentIndex() = index;
    };
    if (!_options.confirmClosePage) {
        go();
        return;
    }
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("closePageDialog"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(20);
    AppTextOptions o;
    o.textAlign = Qt::AlignHCenter;
    TextStyle style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(600);
    if (appTheme().isLight())
        style = style.withColor(Qt::black);
    o.style = style;
    layout->addWidget(new AppText(S::current().close_page(), o, content));
    SubmitCancelButtonsOptions bo;
    bo.submitColor = baseTheme().redSwatch.main;
    QPointer<QWidget> dialogContent(content);
    // The dialog is closed before navigating; the QPointer covers content already destroyed by the
    // time of the tap.
    layout->addWidget(new SubmitCancelButtons(S::current().close(), [dialogContent, go] {
        if (dialogContent)
            if (auto *route = ModalRoute::of(dialogContent))
                route->close();
        go();
    }, bo, content));
    openAppDialog(content, this);
}

void AppScaffold::requestBack()
{
    // A caller's onBack replaces the default pop entirely.
    if (_options.onBack) {
        _options.onBack();
        return;
    }
    if (auto *nav = AppNavigator::root(); nav && nav->canPop())
        nav->pop();
}

void AppScaffold::keyPressEvent(QKeyEvent *e)
{
    if (!_options.handleEscape) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Each event is examined 50 ms later; only a first key-down of Escape acts, so holding the
    // key closes one page.
    const bool isEscape = e->key() == Qt::Key_Escape && !e->isAutoRepeat();
    // The key is accepted at once so it does not reach parent widgets; the delayed call is dropped
    // if the scaffold is gone by then.
    if (isEscape) {
        QPointer<AppScaffold> self(this);
        QTimer::singleShot(escapeDelayMs, this, [self] {
            if (self)
                self->onEscape();
        });
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void AppScaffold::onEscape()
{
    // An open modal route over this scaffold takes the key instead, so the page stays.
    if (ModalRoute::isAnyOpen(this))
        return;
    if (_options.onBack) {
        _options.onBack();
        return;
    }
    auto *nav = AppNavigator::root();
    QWidget *top = nav ? nav->currentPage() : nullptr;
    // Only the page in front closes; a page left below it ignores the key.
    if (nav && nav->canPop() && top && (top == this || top->isAncestorOf(this)))
        nav->pop(true);
}

// Negative when the backup lies in the past. Example: a backup 10.5 days ago gives -907,200,000 /
// 86,400,000 = -10, so the "< -10" test below needs at least 11 whole days.
qint64 AppScaffold::backupDayDifference(qint64 nowMs, qint64 backupMs)
{
    // Integer division truncates toward zero, as the rule counts.
    return (backupMs - nowMs) / 86'400'000;
}

QString AppScaffold::backupAgePhrase(qint64 nowMs, qint64 backupMs)
{
    const S &s = S::current();
    // Example: 90 s ago gives seconds 90 and days 0, so agoMinutes; 3 days gives agoDays; 10 days
    // gives agoWeek. A backup time in the future makes seconds negative and returns agoMoments.
    const qint64 seconds = (nowMs - backupMs) / 1000;
    const qint64 days = seconds / 86400;
    if (days < 8) {
        if (seconds < 60)
            return s.agoMoments();
        if (seconds < 3600)
            return s.agoMinutes();
        if (days < 1)
            return s.agoHours();
        if (days < 2)
            return s.yesterday();
        return s.agoDays();
    }
    if (days < 14)
        return s.agoWeek();
    if (days < 28)
        return s.agoWeeks();
    if (days < 30)
        return s.agoMonths();
    if (days < 60)
        return s.agoMonth();
    if (days < 360)
        return s.agoMonths();
    if (days < 365)
        return s.agoYears();
    if (days < 730)
        return s.agoYear();
    return s.agoYears();
}

QString AppScaffold::lastSyncText(qint64 lastSyncMs, const QString &language)
{
    const S &s = S::current();
    // Zero means no sync has run; otherwise the date and the time are each formatted in the given
    // language.
    if (lastSyncMs == 0)
        return s.footerLastSync() + s.footerSyncNeverDone();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(lastSyncMs);
    return s.footerLastSync() + DateTimeUtils::getFullDateFormatFromDate(at, language) + QStringLiteral(" - ")
           + DateTimeUtils::getTimeFormat(at, language);
}

QWidget *AppScaffold::buildFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("scaffoldFooter"));
    // Fixed at 34 pixels; the stretch on today's date pushes the sync and backup elements to the
    // end of the row. The date is taken once, when the footer is built.
    footer->setFixedHeight(34);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    const S &s = S::current();
    const BaseTheme c = baseTheme();
    auto *g = KorvelGlobal::instance();
    const QString language = g->appLocale();

    row->addWidget(footerText(s.version(), c.textTertiaryColor, footer));
    auto *version = footerText(g->appVersion() + QLatin1Char(' ') + sourceName(g->appSourceKey()), c.textTertiaryColor, footer);
    version->setObjectName(QStringLiteral("footerVersion"));
    row->addWidget(version);
    row->addWidget(shortDivider(footer));
    row->addWidget(footerText(s.today() + QStringLiteral(" : "), c.textTertiaryColor, footer));
    auto *today = footerText(DateTimeUtils::getFullDateFormatFromDate(QDateTime::currentDateTime(), language),
                             c.textTertiaryColor, footer);
    today->setObjectName(QStringLiteral("footerToday"));
    row->addWidget(today, 1);

    // The last sync, only while the workspace has a sync service.
    SyncStatusService *sync = WorkspaceServices::syncStatusService();
    // The sync element exists only if the service is there when the footer is built; _syncService
    // is kept for rebuildFooterSync.
    if (sync) {
        _syncService = sync;
        _syncBox = new TapArea([] {
            if (auto *nav = AppNavigator::root())
                nav->pushNamed(RouteNames::sync);
        }, footer);
        _syncBox->setObjectName(QStringLiteral("footerSync"));
        auto *l = new QHBoxLayout(_syncBox);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(6);
        row->addWidget(_syncBox);
        rebuildFooterSync();
        // Live: "syncing" while a run goes, the new time once it has finished.
        connect(sync, &SyncStatusService::isSyncingChanged, this, [this] { rebuildFooterSync(); });
        connect(sync, &SyncStatusService::lastSyncedAtMsChanged, this, [this] { rebuildFooterSync(); });
    }

    _backupBox = new TapArea([] {
        if (auto *nav = AppNavigator::root())
            nav->pushNamed(RouteNames::backupFiles);
    }, footer);
    _backupBox->setObjectName(QStringLiteral("footerBackup"));
    new QHBoxLayout(_backupBox);
    _backupBox->layout()->setContentsMargins(0, 0, 0, 0);
    _backupBox->layout()->setSpacing(6);
    row->addWidget(_backupBox);
    rebuildFooterBackup();
    connect(g, &KorvelGlobal::lastBackupDateChanged, this, [this] { rebuildFooterBackup(); });
    connect(g, &KorvelGlobal::isAutoBackupChanged, this, [this] { rebuildFooterBackup(); });
    connect(g, &KorvelGlobal::isBackingUpChanged, this, [this] { rebuildFooterBackup(); });
    return footer;
}

void AppScaffold::rebuildFooterSync()
{
    // Built once and then only updated: the state changes while the element's own button is
    // handling its tap, so nothing here may be deleted.
    auto *l = static_cast<QHBoxLayout *>(_syncBox->layout());
    const BaseTheme c = baseTheme();
    // The children are created only on the first call, while the layout is still empty; later
    // calls find them by object name.
    if (l->isEmpty()) {
        l->addWidget(shortDivider(_syncBox));
        auto *ring = new AppProgressRing(12, 1.5, c.primaryColor, _syncBox);
        ring->setObjectName(QStringLiteral("footerSyncRing"));
        l->addWidget(ring);
        auto *text = footerText(QString(), c.contrastColor, _syncBox);
        text->setObjectName(QStringLiteral("footerSyncText"));
        l->addWidget(text);
        SvgIconButton::Options o;
        o.size = 18;
        o.color = c.primaryColor;
        o.padding = QMargins(4, 4, 4, 4);
        QPointer<SyncStatusService> service(_syncService);
        // Taps while a run is going are ignored; the report the run returns is not used.
        auto *now = new SvgIconButton(QStringLiteral("sync"), [service] {
            if (service && !service->isSyncing())
                QCoro::connect(service->syncNow(true), service.data(), [](const DataSyncReport &) {});
        }, o, _syncBox);
        now->setObjectName(QStringLiteral("footerSyncButton"));
        now->setToolTip(S::current().sync());
        l->addWidget(now);
    }
    SyncStatusService *sync = _syncService;
    // While a run goes the ring shows, the text reads syncing and the button is disabled;
    // otherwise the last-sync text shows and the button is enabled.
    const bool running = sync && sync->isSyncing();
    _syncBox->findChild<QWidget *>(QStringLiteral("footerSyncRing"))->setVisible(running);
    _syncBox->findChild<AppText *>(QStringLiteral("footerSyncText"))
        ->setText(running ? S::current().syncing()
                          : lastSyncText(sync ? sync->lastSyncedAtMs() : 0, KorvelGlobal::instance()->appLocale()));
    _syncBox->findChild<QWidget *>(QStringLiteral("footerSyncButton"))->setEnabled(!running);
}

void AppScaffold::rebuildFooterBackup()
{
    auto *l = static_cast<QHBoxLayout *>(_backupBox->layout());
    // Unlike the sync element, every call empties the box and builds its content anew.
    while (QLayoutItem *item = l->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *g = KorvelGlobal::instance();
    const BaseTheme c = baseTheme();
    const qint64 backup = g->lastBackupDate();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString language = g->appLocale();
    auto fullDate = [&] {
        return DateTimeUtils::getFullDateFormatFromDate(QDateTime::fromMSecsSinceEpoch(backup), language);
    };
    auto autoState = [&] {
        l->addWidget(shortDivider(_backupBox));
        const bool on = g->isAutoBackup();
        // One colour for on and another for off, shared by the icon and the label.
        const QColor color = on ? QColor(0x3B, 0xC2, 0x8F) : QColor(0xF9, 0x21, 0x2E);
        l->addWidget(new SvgIcon(on ? QStringLiteral("link") : QStringLiteral("link_broken"), 16, color, false, _backupBox));
        l->addWidget(footerText(on ? S::current().footerAutoBackupOn() : S::current().footerAutoBackupOff(),
                                color, _backupBox));
    };

    // handleEscape chooses between the two footer forms below.
    if (_options.handleEscape) {
        // Hidden when there is no backup and no user email.
        if (backup == 0 && KorvelGlobal::userEmail().isEmpty()) {
            _backupBox->setVisible(false);
            return;
        }
        _backupBox->setVisible(true);
        if (g->isBackingUp()) {
            l->addWidget(footerText(S::current().nowBackingUp(), c.textTertiaryColor, _backupBox));
            return;
        }
        l->addWidget(new SvgIcon(QStringLiteral("ClockSquare"), 16, c.blueSwatch[800], false, _backupBox));
        QString age;
        // A backup more than 10 whole days old shows its full date; a newer one shows a relative
        // phrase.
        if (backup == 0)
            age = S::current().footerBackupNeverTaken();
        else if (backupDayDifference(now, backup) < -10)
            age = fullDate();
        else
            age = backupAgePhrase(now, backup);
        auto *text = footerText(S::current().footerLastBackup() + age + QLatin1Char(' '), c.textTertiaryColor, _backupBox);
        text->setObjectName(QStringLiteral("footerBackupText"));
        l->addWidget(text);
        autoState();
        return;
    }
    // The row-entry screens warn when the last backup is old.
    if (backup == 0) {
        // Without any backup this form shows nothing.
        _backupBox->setVisible(false);
        return;
    }
    _backupBox->setVisible(true);
    // Within 10 days (a difference above -10) the plain date is shown; older backups get the
    // warning icon and the age phrase in red.
    if (backupDayDifference(now, backup) > -10) {
        l->addWidget(new SvgIcon(QStringLiteral("ClockSquare"), 16, c.blueSwatch[800], false, _backupBox));
        auto *text = footerText(S::current().footerLastBackupDate() + fullDate() + QLatin1Char(' '),
                                c.textTertiaryColor, _backupBox);
        text->setObjectName(QStringLiteral("footerBackupText"));
        l->addWidget(text);
        autoState();
        return;
    }
    const QColor red(0xF9, 0x21, 0x2E);
    l->addWidget(new SvgIcon(QStringLiteral("DangerTriangle"), 16, red, false, _backupBox));
    auto *text = footerText(S::current().lastBackupWithDate(backupAgePhrase(now, backup)), red, _backupBox);
    text->setObjectName(QStringLiteral("footerBackupText"));
    l->addWidget(text);
}

} // namespace korvel
