/*
 * Builds the notifications inbox from the controller's list and fetch status, and rebuilds the
 * whole app bar and body each time the controller reports a change to either. Each row shows a
 * bell badge, the title, an optional body, the date and time, and a trash button that goes through
 * confirmDelete. The app bar's delete-all button goes through confirmDeleteAll. Both open a
 * NotificationConfirmDialog, whose submit closes its modal route and then runs the action. The
 * action reaches the controller through a guarded pointer, so a controller that is gone by then is
 * skipped. buildPage ties the controller's lifetime to the screen by reparenting it.
 */
#include "notifications/notifications_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "notifications/notifications_controller.h"
#include "utils/date_time_utils.h"

namespace korvel {

namespace {

// The bell on a round, lightly green-tinted badge.
class BellBadge : public QWidget {
public:
    explicit BellBadge(QWidget *parent) : QWidget(parent)
    {
        // The fixed square makes the ellipse drawn in paintEvent a circle; the 20 px icon centred
        // in it leaves a 10 px tinted ring on each side.
        setFixedSize(40, 40);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new SvgIcon(QStringLiteral("Bell"), 20, baseTheme().primaryColor, false, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = baseTheme().primaryColor;
        // An alpha of 0.12 keeps the primary colour as a faint tint behind the icon instead of a
        // solid disc.
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(rect()));
    }
};

// A one-pixel rule in the border colour; rebuild places one only between rows, never after the
// last.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), baseTheme().borderColor); }
};

// Builds one row as a child of the list widget, so the row is deleted together with the body on
// the next rebuild.
QWidget *notificationRow(const NotificationModel &n, NotificationsScreen *screen, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("notificationRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 12, 16, 12);
    h->setSpacing(12);
    h->addWidget(new BellBadge(row), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    AppTextOptions to;
    to.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600);
    auto *title = new AppText(n.title, to, row);
    title->setObjectName(QStringLiteral("notificationTitle"));
    texts->addWidget(title);
    // A notification with an empty body gets only its title, and the stretch below keeps that
    // title at the top.
    if (!n.body.isEmpty()) {
        AppTextOptions bo;
        bo.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
        bo.maxLines = 10;
        auto *body = new AppText(n.body, bo, row);
        body->setObjectName(QStringLiteral("notificationBody"));
        // The ignored horizontal policy keeps the body's size hint from widening the row; the text
        // takes the width the layout leaves it and wraps, up to ten lines.
        body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(body);
    }
    texts->addStretch(1);
    h->addLayout(texts, 1);

    auto *when = new QVBoxLayout();
    when->setSpacing(4);
    AppTextOptions wo;
    wo.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
    // The date and time line up at the trailing edge, which is the left side under a right-to-left
    // layout.
    wo.textAlign = Qt::AlignTrailing;
    auto *date = new AppText(NotificationsScreen::dateText(n.scheduledAt), wo, row);
    date->setObjectName(QStringLiteral("notificationDate"));
    auto *time = new AppText(NotificationsScreen::timeText(n.scheduledAt), wo, row);
    time->setObjectName(QStringLiteral("notificationTime"));
    when->addWidget(date);
    when->addWidget(time);
    when->addStretch(1);
    h->addLayout(when);

    SvgIconButton::Options io;
    io.color = baseTheme().errorColor;
    io.size = 20;
    io.padding = QMargins(8, 8, 8, 8);
    // Copies of the uuid and title are captured, so the click does not read through the reference
    // n, which points into the controller's list.
    const QString uuid = n.uuid, titleText = n.title;
    auto *del = new SvgIconButton(QStringLiteral("Trash"), [screen, uuid, titleText] { screen->confirmDelete(uuid, titleText); },
                                  io, row);
    del->setObjectName(QStringLiteral("deleteNotification"));
    del->setToolTip(S::current().delete_());
    h->addWidget(del, 0, Qt::AlignTop);
    return row;
}

} // namespace

NotificationConfirmDialog::NotificationConfirmDialog(const QString &title, const QString &message,
                                                     const QString &submitText, std::function<void()> onConfirm,
                                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationConfirmDialog"));
    SubmitCancelButtonsOptions o;
    o.submitColor = baseTheme().errorColor;
    _buttons = new SubmitCancelButtons(submitText, [this, onConfirm] {
        // The dialog closes first; the delete runs after it.
        if (ModalRoute *route = ModalRoute::of(this))
            route->close(true);
        // An empty onConfirm leaves a submit that only closes the dialog.
        if (onConfirm)
            onConfirm();
    }, o, this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 8);
    col->setSpacing(14);
    AppTextOptions to;
    to.style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(700);
    to.textAlign = Qt::AlignHCenter;
    auto *t = new AppText(title, to, this);
    t->setObjectName(QStringLiteral("title"));
    col->addWidget(t);
    AppTextOptions mo;
    mo.type = AppTextEnum::bodyMedium;
    mo.textAlign = Qt::AlignHCenter;
    auto *m = new AppText(message, mo, this);
    m->setObjectName(QStringLiteral("message"));
    col->addWidget(m);
    col->addWidget(_buttons);
}

NotificationsScreen::NotificationsScreen(NotificationsController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("notificationsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The outer layout has to exist before this call, because rebuild adds the bar and body
    // through layout().
    rebuild();
    // Both a list change and a status change rebuild the whole screen; nothing is updated in
    // place.
    connect(controller, &NotificationsController::notificationsChanged, this, &NotificationsScreen::rebuild);
    connect(controller, &NotificationsController::fetchStatusChanged, this, &NotificationsScreen::rebuild);
}

QWidget *NotificationsScreen::buildPage()
{
    // The page owns its controller: it ends with the page.
    auto *controller = new NotificationsController();
    auto *screen = new NotificationsScreen(controller);
    // Making the screen the controller's parent deletes the controller when the screen is deleted.
    controller->setParent(screen);
    return new AppScaffold(screen);
}

QString NotificationsScreen::timeText(qint64 epochMs)
{
    // fromMSecsSinceEpoch yields local time, so the same stored time shows a different hour in
    // another time zone.
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("HH:mm"));
}

QString NotificationsScreen::dateText(qint64 epochMs)
{
    return DateTimeUtils::getFullDateFormatFromDate(QDateTime::fromMSecsSinceEpoch(epochMs));
}

void NotificationsScreen::rebuild()
{
    // The previous bar and body are deleted first. The rows are children of the body and go with
    // it, so _rows is cleared only to drop the pointers that now dangle.
    delete _bar;
    delete _body;
    _rows.clear();
    // Reset here so deleteAllButton() returns null whenever the list is empty; the button depends
    // only on the list, not on the fetch status.
    _deleteAll = nullptr;
    const S &s = S::current();

    CustomAppBarOptions bar;
    bar.title = s.notifications();
    if (!_controller->notifications().empty()) {
        AppButtonOptions bo;
        bo.type = ButtonType::flat;
        bo.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(baseTheme().errorColor);
        _deleteAll = new AppButton([this] { confirmDeleteAll(); }, s.deleteAllNotifications(), bo);
        _deleteAll->setObjectName(QStringLiteral("deleteAllNotifications"));
        bar.actions << _deleteAll;
    }
    _bar = new CustomAppBar(bar, this);
    layout()->addWidget(_bar);

    const auto &status = _controller->fetchStatus();
    // Idle counts as loading, so the spinner shows until the first fetch ends in success or
    // failure.
    if (status.isLoading() || status.isIdle()) {
        _body = new AppIndicator(this);
    } else if (status.isFailure()) {
        // The retry button calls fetchAll, and the status change that follows triggers rebuild
        // again.
        _body = new RetryWidget([this] { _controller->fetchAll(); }, this);
    } else if (_controller->notifications().empty()) {
        _body = new ListEmptyWidget(QStringLiteral("Bell"), s.message_empty(), {}, this);
        _body->setObjectName(QStringLiteral("notificationsEmpty"));
    } else {
        auto *scroll = new AppScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
            auto *list = new QWidget(scroll);
            auto *col = new QVBoxLayout(list);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        // The flag puts a divider before every row but the first: three rows give two dividers.
        bool first = true;
        for (const NotificationModel &n : _controller->notifications()) {
            if (!first)
                col->addWidget(new Divider(list));
            first = false;
            QWidget *row = notificationRow(n, this, list);
            _rows << row;
            col->addWidget(row);
        }
        // The trailing stretch keeps a short list at the top of the scroll area instead of
        // spreading the rows out.
        col->addStretch(1);
        scroll->setWidget(list);
        list->setAutoFillBackground(false);
        _body = scroll;
    }
    // Added after the bar with stretch factor 1, so the body sits below the bar and takes the
    // remaining height.
    static_cast<QVBoxLayout *>(layout())->addWidget(_body, 1);
}

void NotificationsScreen::confirmDelete(const QString &uuid, const QString &title)
{
    const S &s = S::current();
    // The guarded pointer becomes null if the controller is deleted while the dialog is open, and
    // the confirm then does nothing.
    QPointer<NotificationsController> controller = _controller;
    openAppDialog(new NotificationConfirmDialog(s.deleteNotificationTitle(), s.deleteNotificationConfirm(title), s.delete_(),
                                                [controller, uuid] {
                                                    if (controller)
                                                        controller->deleteOne(uuid);
                                                }),
                  this);
}

void NotificationsScreen::confirmDeleteAll()
{
    const S &s = S::current();
    // Guarded in the same way as confirmDelete, so a confirm after the controller is gone does
    // nothing.
    QPointer<NotificationsController> controller = _controller;
    openAppDialog(new NotificationConfirmDialog(s.deleteAllNotificationsTitle(), s.deleteAllNotificationsConfirm(),
                                                s.deleteAllNotifications(), [controller] {
                                                    if (controller)
                                                        controller->deleteAll();
                                                }),
                  this);
}

} // namespace korvel
