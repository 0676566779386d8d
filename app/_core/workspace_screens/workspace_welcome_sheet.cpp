/*
 * Builds the welcome sheet body around a shared EntrySyncRun. refresh() recomputes the badge,
 * status, counts and button from the run's state whenever the run finishes or the lock timer
 * fires. While a full run is unfinished and the timer has not fired, the body is locked: the
 * button is disabled and the route's back guard refuses to close. show() polls until the restart
 * is over and a page is in front, opens the sheet over that page, and completes when the sheet
 * closes. The lock duration is a process-wide setting read when each body is constructed.
 */
#include "_core/workspace_screens/workspace_welcome_sheet.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QPainter>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "workspace/workspace_manager.h"
#include "_core/workspace_screens/workspace_restart.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// This is a function-local static initialised once from lockMs. setLockMs overwrites it, and the
// change only affects bodies constructed afterwards, because the timer reads the value in the
// constructor.
int &lockDuration()
{
    static int ms = WorkspaceWelcomeBody::lockMs;
    return ms;
}

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor redColour() { return baseTheme().errorColor; }
QColor greenColour() { return baseTheme().primaryColor; }

} // namespace

// The round badge tinted with the state colour: a ring while syncing, else a mark.
class WorkspaceWelcomeBadge : public QWidget {
public:
    explicit WorkspaceWelcomeBadge(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(72, 72);
        _ring = new AppProgressRing(32, 3, greenColour(), this);
        // The 32 px ring sits centred in the 72 px badge: (72 - 32) / 2 = 20.
        _ring->move(20, 20);
    }
    // Shows the ring only while syncing, then schedules a repaint so the disc and the mark follow
    // the new state.
    void set(bool syncing, bool failed)
    {
        _syncing = syncing;
        _failed = failed;
        _ring->setVisible(syncing);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tint is red on failure and green otherwise; the full-size disc uses the tint at 12%
        // opacity.
        QColor tint = _failed ? redColour() : greenColour();
        QColor fill = tint;
        fill.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        // While syncing, the ring is drawn over the disc and no mark is drawn.
        if (_syncing)
            return;
        p.setPen(QPen(tint, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // On failure, draws a vertical stroke with a dot below it on the centre column x = 36;
        // otherwise draws a three-point tick.
        if (_failed) {
            p.drawLine(QPointF(36, 22), QPointF(36, 40));
            p.drawPoint(QPointF(36, 50));
        } else {
            p.drawPolyline(QPolygonF({QPointF(24, 37), QPointF(32, 45), QPointF(49, 28)}));
        }
    }

private:
    AppProgressRing *_ring;
    bool _syncing = false;
    bool _failed = false;
};

void WorkspaceWelcomeBody::setLockMs(int ms)
{
    lockDuration() = ms;
}

WorkspaceWelcomeBody::WorkspaceWelcomeBody(std::optional<QString> summary, std::shared_ptr<EntrySyncRun> entrySync,
                                           QWidget *parent)
    : QWidget(parent), _summary(std::move(summary)), _run(std::move(entrySync))
{
    setObjectName(QStringLiteral("workspaceWelcome"));
    const S &s = S::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    _badge = new WorkspaceWelcomeBadge(this);
    column->addWidget(_badge, 0, Qt::AlignHCenter);
    AppTextOptions title;
    title.type = AppTextEnum::titleLarge;
    title.textAlign = Qt::AlignHCenter;
    column->addWidget(new AppText(s.workspaceWelcomeTitle(), title, this));
    AppTextOptions body;
    body.type = AppTextEnum::bodyMedium;
    body.textAlign = Qt::AlignHCenter;
    _message = new AppText(messageText(), body, this);
    column->addWidget(_message);
    _status = new AppText(QString(), body, this);
    column->addWidget(_status);
    AppTextOptions small;
    small.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
    small.textAlign = Qt::AlignHCenter;
    _counts = new AppText(QString(), small, this);
    column->addWidget(_counts);
    // Closes the modal route that holds this body; outside a route the tap does nothing.
    _button = AppButton::filled([this] {
        if (auto *route = ModalRoute::of(this))
            route->close();
    }, s.accept(), {}, this);
    column->addWidget(_button);

    // The lock timer starts only for a full run that has not finished yet. When it fires, the body
    // unlocks even if the run is still going. Example: with lockMs 10000 and a 15 s run, after 10
    // s the button reads Accept again and is enabled, and the status switches to the
    // background-sync text.
    if (_run && _run->isFull() && !_run->isFinished()) {
        _timer.setSingleShot(true);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _timedOut = true;
            refresh();
        });
        _timer.start(lockDuration());
    }
    if (_run)
        connect(_run.get(), &EntrySyncRun::finished, this, [this] { refresh(); });
    // Runs once at the start, so a run that has already finished shows its result immediately.
    refresh();
}

bool WorkspaceWelcomeBody::isSyncing() const
{
    return _run && !_run->isFinished();
}

bool WorkspaceWelcomeBody::isFailed() const
{
    // The body counts as failed when the run carries an error, or when its report says it did not
    // succeed.
    return _run && (_run->error().has_value() || (_run->report() && !_run->report()->success));
}

bool WorkspaceWelcomeBody::isLocked() const
{
    // Locked requires all three: still syncing, a full run, and the lock timer not yet fired.
    return isSyncing() && _run->isFull() && !_timedOut;
}

QString WorkspaceWelcomeBody::messageText() const
{
    const QString summary = _summary.value_or(QString());
    const QString text = S::current().workspaceWelcomeNew();
    // With no summary, or an empty one, only the new-workspace text is shown; otherwise the
    // summary sits on its own line above it.
    return summary.isEmpty() ? text : summary + QLatin1Char('\n') + text;
}

QString WorkspaceWelcomeBody::statusText() const
{
    return _status->text();
}

QString WorkspaceWelcomeBody::countsText() const
{
    return _counts->text();
}

void WorkspaceWelcomeBody::refresh()
{
    const S &s = S::current();
    _badge->set(isSyncing(), isFailed());
    QString status;
    QColor color = greenColour();
    _counts->setText(QString());
    // The branches are checked in order, so an unfinished run shows a syncing status even if it
    // already reports failure.
    if (!_run) {
        status = QString();
    } else if (isSyncing()) {
        status = isLocked() ? s.workspaceSyncInProgress() : s.workspaceSyncBackground();
    } else if (isFailed()) {
        status = s.workspaceSyncFailedDetail();
        color = redColour();
    } else {
        status = s.workspaceSyncDone();
        // The sent and received row counts appear only after a successful run.
        _counts->setText(s.workspaceSyncCounts(QString::number(_run->report()->rowsSent),
                                               QString::number(_run->report()->rowsReceived)));
    }
    _status->setStyle(appTheme().textStyle(AppTextEnum::bodyMedium).withColor(color));
    _status->setText(status);
    // Empty labels are hidden, so the column takes no space for them.
    _status->setVisible(!status.isEmpty());
    _counts->setVisible(!_counts->text().isEmpty());
    const bool locked = isLocked();
    // While locked, the button shows the waiting label and cannot be pressed.
    _button->setLabel(locked ? s.workspaceSyncWaiting() : s.accept());
    _button->setEnabled(!locked);
}

ModalRoute *WorkspaceWelcomeSheet::open(QWidget *context, std::optional<QString> summary,
                                        std::shared_ptr<EntrySyncRun> entrySync)
{
    SheetOrDialogOptions options;
    // A tap outside the sheet never closes it, and no close icon is offered; only the button or
    // going back can close it.
    options.barrierDismissible = false;
    options.showCloseIcon = false;
    ModalRoute *route = openBottomSheetOrDialog(context, [summary, entrySync](QWidget *) {
        return new WorkspaceWelcomeBody(summary, entrySync);
    }, options);
    QPointer<WorkspaceWelcomeBody> body = qobject_cast<WorkspaceWelcomeBody *>(route->content());
    // The QPointer becomes null once the body is destroyed. From then on the guard returns false,
    // just as it does while the body is locked.
    route->setBackGuard([body] { return body && !body->isLocked(); });
    return route;
}

QCoro::Task<void> WorkspaceWelcomeSheet::show(WorkspaceModel workspace)
{
    // A page to show it over, once the restart has put home in front.
    QPointer<QWidget> context;
    // Tries up to 40 times at 150 ms intervals, about 6 s in total. A page is taken only once no
    // restart is running, so the sheet is not placed over the switching page.
    for (int i = 0; i < 40 && !context; ++i) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(150);
        co_await wait;
        auto *nav = AppNavigator::root();
        if (!WorkspaceRestart::isRestarting() && nav && nav->currentPage())
            context = nav->currentPage();
    }
    // If no page appeared within those tries, the task ends without showing anything.
    if (!context)
        co_return;
    WorkspaceManager &manager = WorkspaceManager::instance();
    std::shared_ptr<EntrySyncRun> run = manager.entrySync();
    const std::optional<QString> summary = workspace.cachedLicenseSummary;
    ModalRoute *route = open(context, summary, run);
    // Waits for the closed signal only while the route is still open; a route that has already
    // closed completes the task at once.
    if (route && !route->isClosed())
        co_await qCoro(route, &ModalRoute::closed);
}

} // namespace korvel
