/*
 * Builds the sync page: an app bar with a menu button and, when a sync status service exists, two
 * tabs over two scrollable pages in a stack. The manual page shows either a running card or an
 * idle card, then any error with a retry button, the main sync button and the run history grouped
 * by day. It is cleared and rebuilt whenever the SyncController emits changed. The preferences
 * page lists the two auto-sync modes and is rebuilt whenever the global auto-sync mode changes.
 * The full-sync and clear-history confirmations open through showBottomSheetOrDialog and reach the
 * controller through QPointer guards, so a tap after the controller is gone does nothing.
 */
#include "settings/sync/sync_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "_zv_shared/widgets/layout_clearing.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/rounded_box.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "workspace/workspace_services.h"

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor greenColour() { return baseTheme().primaryColor; }
QColor redColour() { return baseTheme().errorColor; }

// c is taken by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// An invalid (default) colour keeps the style's own colour, and a maxLines of 0 leaves that option
// unset.
AppText *text(const QString &t, AppTextEnum type, QColor color = {}, int maxLines = 0)
{
    AppTextOptions o;
    o.style = appTheme().textStyle(type);
    if (color.isValid())
        o.style = o.style->withColor(color);
    if (maxLines > 0)
        o.maxLines = maxLines;
    return new AppText(t, o);
}

// A whole row that reacts to a tap: tinted when selected, lightly on hover.
class ClickRow : public QAbstractButton {
public:
    // A default, invalid tint means the row is filled only while hovered. WA_Hover makes Qt
    // repaint on mouse enter and leave, which paintEvent needs because it reads underMouse.
    explicit ClickRow(QColor tint = {}) : _tint(tint)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    // The hint comes from the layout the caller installs on the row; 100×48 applies only while no
    // layout exists.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(100, 48); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = _tint;
        // Hover darkens an existing tint by 5% (darker(105)); without a tint it lays a 6% wash of
        // the secondary text colour.
        if (underMouse())
            fill = fill.isValid() ? fill.darker(105) : withAlpha(baseTheme().textSecondaryColor, 0.06);
        if (fill.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
    }

private:
    QColor _tint;
};

// A radio mark: a ring, filled in the middle when selected.
class RadioMark : public QWidget {
public:
    // The 16 px ring is inset by 2 px so the 2 px pen fits inside the fixed 20×20 size; the 8 px
    // inner dot shares the ring's centre at (10, 10).
    RadioMark(bool selected, QColor color) : _selected(selected), _color(color) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 16, 16));
        if (_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(_color);
            p.drawEllipse(QRectF(6, 6, 8, 8));
        }
    }

private:
    bool _selected;
    QColor _color;
};

// Latin text (the sync's messages are English) shown in a right-to-left page keeps its own order.
QString isolated(const QString &t)
{
    // Text that Qt judges right-to-left is returned unchanged. Other text is wrapped in U+2066
    // (left-to-right isolate) and U+2069 (pop directional isolate).
    return t.isRightToLeft() ? t : QChar(0x2066) + t + QChar(0x2069);
}

// Two equal buttons under an icon, a title and a message; both close the route, the confirm
// button then runs its action.
QWidget *confirmBody(const QString &icon, const QString &title, const QString &message, const QString &confirm,
                     bool destructive, std::function<void()> onConfirm)
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(12);
    auto *head = new QHBoxLayout;
    // The destructive flag turns both the icon and the confirm button's background red.
    head->addWidget(new SvgIcon(icon, 22, destructive ? redColour() : greenColour()));
    head->addWidget(text(title, AppTextEnum::titleMedium), 1);
    v->addLayout(head);
    v->addWidget(text(message, AppTextEnum::bodySmall, baseTheme().textSecondaryColor));
    auto *buttons = new QHBoxLayout;
    auto *cancel = AppButton::outlined({}, S::current().cancel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel closes its route with false and runs nothing.
    cancel->setAction([cancel] {
        if (auto *route = ModalRoute::of(cancel))
            route->close(false);
    });
    AppButton::Options o;
    if (destructive)
        o.backgroundColor = redColour();
    auto *ok = AppButton::filled({}, confirm, o);
    ok->setObjectName(QStringLiteral("confirmButton"));
    ok->setAction([ok, onConfirm] {
        const auto action = onConfirm; // the button may go with its route
        if (auto *route = ModalRoute::of(ok))
            route->close(true);
        // The action runs after the route has been asked to close, using the local copy.
        action();
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    v->addLayout(buttons);
    return w;
}

} // namespace

// Builds a read-only monospace log view with a copy button in a rounded box that is capped at 220
// px high. Box and view are both forced left-to-right, so the log keeps its layout in a
// right-to-left page.
QWidget *makeSyncLogView(const QString &logText, QWidget *parent)
{
    auto *box = new RoundedBox(baseTheme().surfaceVariantColor, baseTheme().borderColor, 10, parent);
    box->setLayoutDirection(Qt::LeftToRight);
    box->setMaximumHeight(220);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(8, 8, 8, 8);
    auto *view = new QPlainTextEdit(logText);
    view->setObjectName(QStringLiteral("syncLogView"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setLayoutDirection(Qt::LeftToRight);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    view->setFont(mono);
    view->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(baseTheme().textPrimaryColor.name()));
    // The minimum height is 16 px per line, plus room for two more lines, capped at 204. A log
    // with 3 newlines gets 16 × 5 = 80 px; one with 20 newlines would need 352 px and is held at
    // 204.
    view->setMinimumHeight(qMin(204, 16 * (int(logText.count(QLatin1Char('\n'))) + 2)));
    h->addWidget(view, 1);
    SvgIconButton::Options co;
    co.size = 18;
    // The lambda holds its own logText, so the button copies the text the view was built with, and
    // the toast is anchored on the box.
    auto *copy = new SvgIconButton(QStringLiteral("Copy"), [box, logText] {
        QApplication::clipboard()->setText(logText);
        KorvelToast::showSuccessToast(box, S::current().logCopied());
    }, co);
    copy->setObjectName(QStringLiteral("copyLogButton"));
    h->addWidget(copy, 0, Qt::AlignTop);
    return box;
}

SyncScreen::SyncScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("syncScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.sync();
    SvgIconButton::Options mo;
    mo.size = 20;
    auto *more = new SvgIconButton(QStringLiteral("more_vert"), [this] { showMoreOptions(); }, mo);
    more->setObjectName(QStringLiteral("moreButton"));
    bar.actions = {more};
    outer->addWidget(new CustomAppBar(bar, this));

    // Without a service the menu button is disabled and only a message is shown. The constructor
    // returns before any controller, tabs or pages are made, and the methods below check _vm,
    // _tabs or _modes before using them.
    SyncStatusService *service = WorkspaceServices::syncStatusService();
    if (!service) {
        more->setEnabled(false);
        outer->addWidget(text(s.noSyncInProgress(), AppTextEnum::bodyMedium), 1, Qt::AlignCenter);
        return;
    }
    _vm = new SyncController(SyncRepo(service), this);

    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("syncTabs"));
    _tabs->addTab(s.manual());
    _tabs->addTab(s.syncPreferences());
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    // The three colours fill %1 (unselected text), %2 (selected text and its 2 px underline) and
    // %3 (the 1 px base line under every tab).
    _tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 10px 24px; background: transparent; border: none; "
                                        "border-bottom: 1px solid %3; color: %1; } QTabBar::tab:selected { color: %2; "
                                        "border-bottom: 2px solid %2; }")
                             .arg(baseTheme().textSecondaryColor.name(), greenColour().name(), baseTheme().borderColor.name()));
    outer->addWidget(_tabs);
    _pages = new QStackedWidget(this);
    outer->addWidget(_pages, 1);

    // Each call adds one resizable scroll page and writes its content widget through the
    // reference. Pages are added in tab order, manual first, which the direct link from
    // currentChanged to setCurrentIndex relies on. Each content widget gets a QVBoxLayout, which
    // the rebuild methods' casts rely on.
    auto scrolling = [this](QWidget *&content) {
        auto *scroll = new AppScrollArea(_pages);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        content = new QWidget(scroll);
        auto *v = new QVBoxLayout(content);
        v->setContentsMargins(24, 16, 24, 24);
        v->setSpacing(12);
        scroll->setWidget(content);
        _pages->addWidget(scroll);
    };
    scrolling(_manual);
    scrolling(_modes);
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    connect(_vm, &SyncController::changed, this, &SyncScreen::rebuildManual);
    connect(KorvelGlobal::instance(), &KorvelGlobal::autoSyncModeChanged, this, &SyncScreen::rebuildModes);
    // The controller is initialised first, then both pages are built once, so neither page is
    // empty while waiting for the first signal.
    _vm->onInit();
    rebuildManual();
    rebuildModes();
}

SyncScreen::~SyncScreen()
{
    // Runs only when a controller was created. The controller is a child of this widget, so it is
    // still alive here.
    if (_vm)
        _vm->onClose();
}

// The new screen has no parent; AppScaffold wraps it.
QWidget *SyncScreen::buildPage() { return new AppScaffold(new SyncScreen()); }

void SyncScreen::selectTab(int index)
{
    if (_tabs)
        _tabs->setCurrentIndex(index);
}

QString SyncScreen::phaseLabel() const
{
    const S &s = S::current();
    // With no controller or no current phase the label falls back to the generic syncing text, as
    // it does after the switch for any value not listed.
    if (!_vm || !_vm->currentPhase())
        return s.syncing();
    switch (*_vm->currentPhase()) {
    case SyncPhase::sendingRequest:
        return s.sendingRequest();
    case SyncPhase::receivingResponse:
        return s.receivingResponse();
    case SyncPhase::updatingTable:
        return s.updatingTables();
    }
    return s.syncing();
}

QString SyncScreen::tableLine() const
{
    // With no table name the result is empty, and runningCard then leaves out the table row. The
    // "table x of y" form needs both the index and the count; with only the name the plain form is
    // used.
    if (!_vm || !_vm->currentTableName())
        return QString();
    const S &s = S::current();
    if (_vm->currentTableIndex() && _vm->tableCount())
        return s.syncingTableOf(*_vm->currentTableName(), *_vm->currentTableIndex(), *_vm->tableCount());
    return s.syncingTable(*_vm->currentTableName());
}

QWidget *SyncScreen::idleCard()
{
    auto *card = new RoundedBox(baseTheme().surfaceColor, baseTheme().borderColor);
    card->setObjectName(QStringLiteral("idleCard"));
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(16, 16, 16, 16);
    h->addWidget(new SvgIcon(QStringLiteral("cloud"), 22, baseTheme().textSecondaryColor));
    h->addWidget(text(S::current().noSyncInProgress(), AppTextEnum::bodyMedium), 1);
    return card;
}

SpinningSyncIcon::SpinningSyncIcon(QColor color, QWidget *parent) : QWidget(parent), _color(std::move(color))
{
    setObjectName(QStringLiteral("spinningSyncIcon"));
    setFixedSize(22, 22);
    // A loop count of -1 repeats the turn from 0 to 360 degrees every second without end, and each
    // new value schedules a repaint.
    _turn.setStartValue(0.0);
    _turn.setEndValue(360.0);
    _turn.setDuration(1000);
    _turn.setLoopCount(-1);
    connect(&_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    _turn.start();
}

qreal SpinningSyncIcon::angle() const { return _turn.currentValue().toReal(); }

void SpinningSyncIcon::paintEvent(QPaintEvent *)
{
    // Drawn here, in the turned painter: the plain icon paints with a painter of its own, which
    // would drop the rotation.
    const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("sync")), size(), _color, devicePixelRatioF());
    // If the icon cannot be rendered, nothing is drawn.
    if (pm.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translate, rotate and translate back turns the painter about the widget's centre, (11, 11)
    // for the fixed 22 px size.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle());
    p.translate(-width() / 2.0, -height() / 2.0);
    p.drawPixmap(0, 0, pm);
}

QWidget *SyncScreen::runningCard()
{
    auto *card = new RoundedBox(baseTheme().surfaceColor, baseTheme().borderColor);
    card->setObjectName(QStringLiteral("runningCard"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->addWidget(new SpinningSyncIcon(greenColour()));
    auto *phase = text(phaseLabel(), AppTextEnum::titleSmall);
    phase->setObjectName(QStringLiteral("phaseLabel"));
    row->addWidget(phase, 1);
    // An indeterminate run shows an ellipsis instead of a number.
    auto *percent = text(_vm->isIndeterminate() ? QStringLiteral("…") : QStringLiteral("%1%").arg(_vm->progressPercent()),
                         AppTextEnum::labelSmall, greenColour());
    percent->setObjectName(QStringLiteral("percentLabel"));
    row->addWidget(percent);
    v->addLayout(row);
    if (const QString line = tableLine(); !line.isEmpty()) {
        auto *t = new QHBoxLayout;
        t->addWidget(new SvgIcon(QStringLiteral("table"), 16, baseTheme().textSecondaryColor));
        auto *label = text(line, AppTextEnum::bodySmall, {}, 1);
        label->setObjectName(QStringLiteral("tableLine"));
        t->addWidget(label, 1);
        v->addLayout(t);
    }
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("syncProgressBar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // Kept left-to-right so the chunk always grows from the left, even in a right-to-left page.
    bar->setLayoutDirection(Qt::LeftToRight);
    // The fraction is spread over 0..1000 for finer steps; 0.4567 becomes 456. With no fraction, a
    // 0..0 range makes QProgressBar show a busy bar.
    if (const auto f = _vm->progressFraction()) {
        bar->setRange(0, 1000);
        bar->setValue(int(*f * 1000));
    } else {
        bar->setRange(0, 0); // indeterminate
    }
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; } "
                                      "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                           .arg(withAlpha(greenColour(), 0.15).name(QColor::HexArgb), greenColour().name()));
    v->addWidget(bar);
    // The live log appears only once the controller holds log lines; its text comes from logText.
    if (!_vm->logLines().isEmpty())
        v->addWidget(makeSyncLogView(_vm->logText()));
    return card;
}

QWidget *SyncScreen::errorBlock()
{
    auto *card = new RoundedBox(withAlpha(redColour(), 0.08));
    card->setObjectName(QStringLiteral("errorBlock"));
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(12, 12, 12, 12);
    h->addWidget(new SvgIcon(QStringLiteral("error"), 20, redColour()), 0, Qt::AlignTop);
    // The error text is isolated so that an English message keeps its word order in a
    // right-to-left page.
    auto *label = text(isolated(_vm->errorText()), AppTextEnum::bodySmall, redColour());
    label->setObjectName(QStringLiteral("errorText"));
    h->addWidget(label, 1);
    // The retry button holds a QPointer, so a tap after the controller is deleted does nothing.
    // The task returned by retry is connected with an empty continuation tied to the controller's
    // lifetime.
    QPointer<SyncController> vm = _vm;
    auto *retry = AppButton::outlined([vm] {
        if (vm)
            QCoro::connect(vm->retry(), vm.data(), [] {});
    }, S::current().retry());
    retry->setObjectName(QStringLiteral("retryButton"));
    h->addWidget(retry, 0, Qt::AlignVCenter);
    return card;
}

QWidget *SyncScreen::historyList()
{
    const S &s = S::current();
    const auto &runs = _vm->history();
    // With no runs, a centred icon and message replace the list, and that message is the only text
    // recorded in _historyTexts.
    if (runs.empty()) {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        v->addWidget(new SvgIcon(QStringLiteral("history"), 40, baseTheme().textTertiaryColor), 0, Qt::AlignHCenter);
        v->addWidget(text(s.noPreviousRuns(), AppTextEnum::bodyMedium, baseTheme().textSecondaryColor), 0, Qt::AlignHCenter);
        _historyTexts << s.noPreviousRuns();
        return w;
    }
    const QString language = KorvelGlobal::instance()->appLocale();
    const QDate today = QDate::currentDate();
    auto *box = new RoundedBox(baseTheme().surfaceColor, baseTheme().borderColor);
    box->setObjectName(QStringLiteral("historyBox"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 8);
    v->setSpacing(0);
    QString lastHeader;
    // Runs are walked in the order history returns them, and a day header appears wherever the day
    // group changes. Groups A, A, B give headers before runs 0 and 2.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SyncRunSummary &run = runs[i];
        const QString day = SyncHistoryFormat::dayGroup(run.startedAt, language, today);
        if (i == 0 || day != lastHeader) {
            auto *header = new QWidget;
            header->setObjectName(QStringLiteral("dayHeader"));
            auto *hh = new QHBoxLayout(header);
            hh->setContentsMargins(16, 8, 16, 4);
            hh->addWidget(text(day, AppTextEnum::labelMedium, baseTheme().textSecondaryColor));
            v->addWidget(header);
            _historyTexts << day;
            lastHeader = day;
        }
        // A divider goes only between two runs of the same day; the last run of a day gets none
        // because the next header follows it. With groups A, A, B, only run 0 gets a divider.
        const bool divider = i + 1 < runs.size() && SyncHistoryFormat::dayGroup(runs[i + 1].startedAt, language, today) == day;
        const QColor outcome = run.success ? greenColour() : redColour();

        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("historyTile"));
        auto *tv = new QVBoxLayout(tile);
        tv->setContentsMargins(16, 12, 16, 12);
        auto *row = new QHBoxLayout;
        auto *lead = new RoundedBox(withAlpha(outcome, 0.12), {}, 10);
        lead->setFixedSize(40, 40);
        auto *lh = new QHBoxLayout(lead);
        lh->addWidget(new SvgIcon(run.success ? QStringLiteral("cloud_done") : QStringLiteral("cloud_off"), 20, outcome), 0,
                      Qt::AlignCenter);
        row->addWidget(lead, 0, Qt::AlignTop);
        auto *middle = new QVBoxLayout;
        const QString title = SyncHistoryFormat::dateTimeLabel(run.startedAt, language);
        _historyTexts << title;
        middle->addWidget(text(title, AppTextEnum::titleSmall));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(12);
        const QColor secondary = baseTheme().textSecondaryColor;
        auto chip = [&](const QString &icon, const QString &label, QColor color) {
            auto *c = new QHBoxLayout;
            c->setSpacing(4);
            c->addWidget(new SvgIcon(icon, 14, color));
            c->addWidget(text(label, AppTextEnum::labelSmall, color));
            chips->addLayout(c);
        };
        chip(QStringLiteral("check"), s.tablesOk(qint64(run.tablesSucceeded)), greenColour());
        chip(QStringLiteral("upload"), QString::number(run.totalSent), secondary);
        chip(QStringLiteral("Download"), QString::number(run.totalReceived), secondary);
        // The media chips appear only for counts above zero, and both use the image icon.
        if (run.mediaUploaded > 0)
            chip(QStringLiteral("image"), QString::number(run.mediaUploaded), secondary);
        if (run.mediaDownloaded > 0)
            chip(QStringLiteral("image"), QString::number(run.mediaDownloaded), secondary);
        if (run.tablesFailed > 0)
            chip(QStringLiteral("cancel"), s.tablesFailed(qint64(run.tablesFailed)), redColour());
        if (run.errorCount() > 0)
            chip(QStringLiteral("error"), s.errorCount(qint64(run.errorCount())), redColour());
        chip(QStringLiteral("timer"), SyncHistoryFormat::durationLabel(run.durationMs), secondary);
        chips->addStretch(1);
        middle->addLayout(chips);
        row->addLayout(middle, 1);
        QWidget *logView = nullptr;
        // Each run with a log gets a hidden log view and an expand button that toggles it. The
        // button's own action is empty; the toggle is wired to clicked with the log view as
        // context, so it lasts no longer than the view. The guard skips the icon swap once the
        // button is gone.
        if (!run.log.isEmpty()) {
            logView = makeSyncLogView(run.log);
            logView->setVisible(false);
            SvgIconButton::Options eo;
            eo.size = 20;
            auto *expand = new SvgIconButton(QStringLiteral("expand_more"), [] {}, eo);
            expand->setObjectName(QStringLiteral("expandButton"));
            QPointer<SvgIconButton> guard(expand);
            QObject::connect(expand, &QAbstractButton::clicked, logView, [guard, logView] {
                logView->setVisible(!logView->isVisible());
                if (guard)
                    guard->icon()->setName(logView->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
            });
            row->addWidget(expand, 0, Qt::AlignVCenter);
        }
        tv->addLayout(row);
        if (logView)
            tv->addWidget(logView);
        v->addWidget(tile);
        if (divider) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: %1;").arg(baseTheme().borderColor.name()));
            v->addWidget(line);
        }
    }
    return box;
}

void SyncScreen::rebuildManual()
{
    if (!_vm)
        return;
    const S &s = S::current();
    // Everything is cleared and rebuilt in a fixed order: status card, optional error, main
    // button, history heading, history, stretch. _historyTexts is cleared so it lists only the
    // texts of this build.
    QLayout *l = _manual->layout();
    clearLayout(l);
    _historyTexts.clear();
    l->addWidget(_vm->running() ? runningCard() : idleCard());
    if (!_vm->errorText().isEmpty())
        l->addWidget(errorBlock());
    QPointer<SyncController> vm = _vm;
    // While a sync runs, the button reads "syncing" and is disabled; the QPointer makes a late tap
    // do nothing once the controller is gone.
    _mainButton = AppButton::filled([vm] {
        if (vm)
            QCoro::connect(vm->startSync(), vm.data(), [] {});
    }, _vm->running() ? s.syncing() : s.syncNow());
    _mainButton->setObjectName(QStringLiteral("syncNowButton"));
    _mainButton->setEnabled(!_vm->running());
    l->addWidget(_mainButton);
    l->addWidget(text(s.syncHistory(), AppTextEnum::titleMedium));
    l->addWidget(historyList());
    // The cast holds because the constructor gave each page content a QVBoxLayout.
    static_cast<QVBoxLayout *>(l)->addStretch(1);
}

void SyncScreen::rebuildModes()
{
    if (!_modes)
        return;
    const S &s = S::current();
    QLayout *l = _modes->layout();
    clearLayout(l);
    auto *info = new RoundedBox(withAlpha(greenColour(), 0.08));
    auto *ih = new QHBoxLayout(info);
    ih->setContentsMargins(12, 12, 12, 12);
    ih->addWidget(new SvgIcon(QStringLiteral("InfoCircle"), 20, greenColour()), 0, Qt::AlignTop);
    ih->addWidget(text(s.autoSyncDescription(), AppTextEnum::bodySmall), 1);
    l->addWidget(info);
    l->addWidget(text(s.syncMode(), AppTextEnum::titleMedium));
    auto *box = new RoundedBox(baseTheme().surfaceColor, baseTheme().borderColor);
    auto *bv = new QVBoxLayout(box);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(0);
    // The manual row is selected only when the global mode's name maps to manual; any other mode
    // selects the after-change row.
    const bool manual = autoSyncModeFromName(KorvelGlobal::instance()->autoSyncMode()) == AutoSyncMode::manual;
    auto modeRow = [&](const QString &icon, const QString &label, bool selected, const QString &name, const QString &id) {
        auto *row = new ClickRow(selected ? withAlpha(greenColour(), 0.08) : QColor());
        row->setObjectName(id);
        row->setProperty("selected", selected);
        row->setMinimumHeight(56);
        // A tap only stores the mode's name in KorvelGlobal. The rows change through the
        // autoSyncModeChanged signal, which rebuilds this page.
        QObject::connect(row, &QAbstractButton::clicked, row, [name] { KorvelGlobal::instance()->setAutoSyncMode(name); });
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 8, 16, 8);
        h->setSpacing(12);
        const QColor c = selected ? greenColour() : baseTheme().textSecondaryColor;
        h->addWidget(new SvgIcon(icon, 20, c));
        h->addWidget(text(label, AppTextEnum::bodyMedium), 1);
        h->addWidget(new RadioMark(selected, c));
        // Child widgets were reparented to the row when they were added to its layout. Making them
        // transparent to the mouse lets the row itself get the clicks and the hover.
        for (QWidget *w : row->findChildren<QWidget *>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        return row;
    };
    bv->addWidget(modeRow(QStringLiteral("sync_disabled"), s.manualOnly(), manual, QStringLiteral("manual"), QStringLiteral("manualModeRow")));
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    bv->addWidget(line);
    bv->addWidget(modeRow(QStringLiteral("bolt"), s.afterEachChange(), !manual, QStringLiteral("afterChange"),
                          QStringLiteral("afterChangeModeRow")));
    l->addWidget(box);
    static_cast<QVBoxLayout *>(l)->addStretch(1);
}

void SyncScreen::showMoreOptions()
{
    // There is no menu without a controller, matching the disabled button in the constructor.
    if (!_vm)
        return;
    const S &s = S::current();
    QPointer<SyncScreen> self(this);
    QCoro::connect(showBottomSheetOrDialog(this, [self, s](QWidget *) -> QWidget * {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(24, 16, 24, 16);
        v->addWidget(text(s.moreOptions(), AppTextEnum::titleMedium));
        auto option = [&](const QString &icon, QColor color, QColor titleColor, const QString &title, const QString &note,
                          const QString &id, std::function<void()> tap) {
            auto *row = new ClickRow();
            // The route is found from the sheet's content widget w; it is closed before the
            // option's action runs.
            QObject::connect(row, &QAbstractButton::clicked, row, [w, tap] {
                const auto action = tap; // the row goes with its route
                if (auto *route = ModalRoute::of(w))
                    route->close();
                action();
            });
            row->setObjectName(id);
            row->setMinimumHeight(64);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(8, 8, 8, 8);
            auto *square = new RoundedBox(withAlpha(color, 0.12), {}, 10);
            square->setFixedSize(40, 40);
            auto *sq = new QHBoxLayout(square);
            sq->addWidget(new SvgIcon(icon, 20, color), 0, Qt::AlignCenter);
            h->addWidget(square);
            auto *texts = new QVBoxLayout;
            texts->addWidget(text(title, AppTextEnum::titleSmall, titleColor));
            texts->addWidget(text(note, AppTextEnum::bodySmall, baseTheme().textSecondaryColor));
            h->addLayout(texts, 1);
            for (QWidget *child : row->findChildren<QWidget *>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            v->addWidget(row);
        };
        // Both options hold a QPointer to the screen, so they open their confirmations only while
        // the screen exists.
        option(QStringLiteral("restart"), greenColour(), {}, s.fullSync(), s.fullSyncNote(), QStringLiteral("fullSyncOption"), [self] {
            if (self)
                self->confirmFullSync();
        });
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        v->addWidget(line);
        option(QStringLiteral("Trash"), redColour(), redColour(), s.clearHistory(), s.clearHistoryNote(), QStringLiteral("clearHistoryOption"),
               [self] {
                   if (self)
                       self->confirmClearHistory();
               });
        return w;
    }), this, [](const QVariant &) {});
}

void SyncScreen::confirmFullSync()
{
    const S &s = S::current();
    QPointer<SyncController> vm = _vm;
    SheetOrDialogOptions o;
    // No close icon is shown, so the sheet offers only cancel and confirm.
    o.showCloseIcon = false;
    QCoro::connect(showBottomSheetOrDialog(this, [vm, s](QWidget *) -> QWidget * {
        return confirmBody(QStringLiteral("restart"), s.fullSync(), s.fullSyncWarning(), s.fullSync(), false, [vm] {
            if (vm)
                QCoro::connect(vm->startFullSync(), vm.data(), [] {});
        });
    }, o), this, [](const QVariant &) {});
}

void SyncScreen::confirmClearHistory()
{
    const S &s = S::current();
    QPointer<SyncController> vm = _vm;
    SheetOrDialogOptions o;
    o.showCloseIcon = false;
    QCoro::connect(showBottomSheetOrDialog(this, [vm, s](QWidget *) -> QWidget * {
        // The destructive flag styles this confirmation in red; clearing runs only while the
        // controller still exists.
        return confirmBody(QStringLiteral("Trash"), s.clearHistory(), s.clearHistoryWarning(), s.clearHistory(), true, [vm] {
            if (vm)
                vm->clearHistory();
        });
    }, o), this, [](const QVariant &) {});
}

} // namespace korvel
