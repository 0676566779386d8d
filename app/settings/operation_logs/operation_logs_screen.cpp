/*
 * Builds the audit log page: a top bar with filter and clear actions, a strip with the entry
 * count, the retention notice and the active filters, and a scrolling list of entry tiles grouped
 * by day. The screen holds no log data of its own: it reads everything from the controller made by
 * putOperationLogsController, and it redraws the strip and the list from scratch on each `changed`
 * signal. While drawing, it records the texts it shows (count, chips, day headers, titles) so the
 * accessors can report them. Scrolling near the bottom asks the controller for more rows. The
 * filter sheet edits a draft copy of the filter and passes it to the controller only on submit. If
 * the controller cannot be made, the page shows a bar and the failure message, and every method
 * that uses `_vm` returns early.
 */
#include "settings/operation_logs/operation_logs_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QScrollBar>
#include <QVBoxLayout>

#include "_zv_shared/widgets/layout_clearing.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/rounded_box.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/sheets/option_card.h"

namespace korvel {

namespace {

QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// The colour and icon name that mark an entry's kind in its tile.
struct EntryLook {
    QColor color;
    QString icon;
};

// Failure is checked first, so a failed insert gets the error colour and DangerTriangle rather
// than the add icon. "delete" and "softDelete" share the trash look. Any other operation string
// falls back to the secondary text colour with InfoCircle.
EntryLook lookOf(const OperationLogModel &e)
{
    const BaseTheme b = baseTheme();
    if (!e.isSuccess)
        return {b.errorColor, QStringLiteral("DangerTriangle")};
    if (e.operation == QLatin1String("insert"))
        return {b.successColor, QStringLiteral("add")};
    if (e.operation == QLatin1String("update"))
        return {b.primaryColor, QStringLiteral("Edit")};
    if (e.operation == QLatin1String("delete") || e.operation == QLatin1String("softDelete"))
        return {b.errorColor, QStringLiteral("Trash")};
    return {b.textSecondaryColor, QStringLiteral("InfoCircle")};
}

// A removable chip: tinted, thin border, icon, text and a close mark; a tap runs the action.
QAbstractButton *removableChip(const QString &icon, const QString &text, std::function<void()> onTap, QColor color)
{
    // A local button type that paints its own pill. The radius is half the height, so the fixed 32
    // px height gives fully round ends. The 0.5 px inset keeps the 1 px border inside the widget
    // so it is not clipped.
    struct Chip : QAbstractButton {
        QColor c;
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(c, 1));
            p.setBrush(alpha(c, 0.10));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        }
    };
    auto *chip = new Chip;
    chip->c = color;
    chip->setText(text);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(32);
    auto *h = new QHBoxLayout(chip);
    h->setContentsMargins(10, 0, 10, 0);
    h->setSpacing(6);
    // The icon, the label and the close mark all use the chip's colour. The label is held to one
    // line.
    auto *ic = new SvgIcon(icon, 14, color);
    auto *label = new AppText(text, AppTextOptions{AppTextEnum::labelSmall, std::nullopt, std::nullopt, std::nullopt, 1});
    auto *close = new SvgIcon(QStringLiteral("close"), 14, color);
    // The children ignore the mouse, so a press anywhere on the chip, the close mark included,
    // reaches the button and emits clicked.
    for (QWidget *w : std::initializer_list<QWidget *>{ic, label, close}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(w);
    }
    // The chip is the context object, so the handler is dropped together with the chip when
    // rebuild clears the strip.
    QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap] { onTap(); });
    return chip;
}

} // namespace

OperationLogsScreen::OperationLogsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("operationLogsScreen"));
    const S &s = S::current();
    // The page owns its controller, so the next visit starts afresh.
    Result<OperationLogsController *> vm = putOperationLogsController(this);
    if (vm.isFailure()) {
        // No workspace database to read (it is being switched): say so instead of failing.
        auto *v = new QVBoxLayout(this);
        CustomAppBarOptions bar;
        bar.title = s.operationLogs();
        v->addWidget(new CustomAppBar(bar, this));
        // The failure message is centred under the bar. `_vm` stays null, and every later method
        // relies on that to do nothing.
        v->addWidget(new AppText(vm.failure().message()), 1, Qt::AlignCenter);
        return;
    }
    _vm = vm.value();
    const BaseTheme b = baseTheme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    CustomAppBarOptions bar;
    bar.title = s.operationLogs();
    SvgIconButton::Options fo;
    fo.size = 20;
    // The badge on this button is set in rebuild from the number of active filters, not here.
    _filterButton = new SvgIconButton(QStringLiteral("Filters"), [this] { openFilterSheet(); }, fo);
    _filterButton->setObjectName(QStringLiteral("filterButton"));
    SvgIconButton::Options co;
    co.size = 20;
    co.color = b.errorColor;
    // The clear action is always shown. The permission check happens only when it is tapped, in
    // _confirmClear.
    _clearButton = new SvgIconButton(QStringLiteral("Trash"), [this] { _confirmClear(); }, co);
    _clearButton->setObjectName(QStringLiteral("clearButton"));
    bar.actions = {_filterButton, _clearButton};
    outer->addWidget(new CustomAppBar(bar, this));

    // This strip is emptied and refilled by each rebuild. It holds the count header, the retention
    // notice and, when a filter is active, the row of removable chips.
    _chips = new QWidget(this);
    _chips->setObjectName(QStringLiteral("chipsBar"));
    auto *cv = new QVBoxLayout(_chips);
    cv->setContentsMargins(24, 8, 24, 8);
    cv->setSpacing(6);
    outer->addWidget(_chips);

    _scroll = new AppScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _list = new QWidget(_scroll);
    auto *lv = new QVBoxLayout(_list);
    lv->setContentsMargins(24, 8, 24, 8);
    lv->setSpacing(8);
    _scroll->setWidget(_list);
    outer->addWidget(_scroll, 1);
    // Both signals lead to onScrolled. rangeChanged also fires when a loaded page changes the
    // content height, so a list that still ends near the viewport asks for another page without
    // the user scrolling.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &OperationLogsScreen::onScrolled);
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &OperationLogsScreen::onScrolled);
    // Every change the controller reports rebuilds the whole page.
    connect(_vm.data(), &OperationLogsController::changed, this, &OperationLogsScreen::rebuild);
    rebuild();
}

OperationLogsScreen::~OperationLogsScreen()
{
    // The controller is a child and goes after this destructor: its last signals must not reach
    // a half-destroyed screen.
    if (_vm)
        disconnect(_vm.data(), nullptr, this, nullptr);
}

// Loads more when the view is within 400 px of the end. For example, with a maximum of 2000,
// values from 1600 up trigger loadMore. A list short enough to have a maximum of 0 never triggers
// it. Each scroll step inside that band calls loadMore again, and the task's result is discarded.
void OperationLogsScreen::onScrolled()
{
    if (!_vm)
        return;
    QScrollBar *bar = _scroll->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - 400)
        QCoro::connect(_vm->loadMore(), this, [] {});
}

void OperationLogsScreen::rebuild()
{
    if (!_vm)
        return;
    const S &s = S::current();
    const BaseTheme b = baseTheme();
    const OperationLogFilter &f = _vm->filter();
    // Passes nullopt rather than 0 when no filter is active, so no badge shows instead of a badge
    // reading 0.
    _filterButton->setBadgeCount(f.activeCount() > 0 ? std::optional<int>(f.activeCount()) : std::nullopt);

    // Count header and chips.
    clearLayout(_chips->layout());
    // The recorded texts are reset together with the widgets, so the accessors only ever describe
    // what the latest rebuild drew.
    _chipTexts.clear();
    AppTextOptions small;
    small.style = appTheme().textStyle(AppTextEnum::labelSmall).withColor(b.textSecondaryColor);
    // The header shows the controller's total count, which can exceed the number of rows loaded so
    // far.
    _countText = s.logsShowingCount(QString::number(_vm->totalCount()));
    auto *count = new AppText(_countText, small);
    count->setObjectName(QStringLiteral("countHeader"));
    _chips->layout()->addWidget(count);
    _chips->layout()->addWidget(new AppText(s.logsRetentionNotice(), small));
    if (f.isNotEmpty()) {
        auto *row = new QWidget;
        row->setFixedHeight(44);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        // A weak copy of `_vm`, so a chip tapped after the controller is gone does nothing. `run`
        // turns a no-argument controller coroutine into a tap handler and starts it with the
        // controller as the context.
        QPointer<OperationLogsController> vm = _vm;
        auto run = [vm](QCoro::Task<void> (OperationLogsController::*m)()) {
            return [vm, m] {
                if (vm)
                    QCoro::connect(((*vm).*m)(), vm.data(), [] {});
            };
        };
        if (f.userId) {
            // The chip shows the user's name and falls back to the raw user id when no name is
            // known.
            const QString text = f.userName.value_or(*f.userId);
            _chipTexts << text;
            h->addWidget(removableChip(QStringLiteral("Profile2User"), text, run(&OperationLogsController::filterByUser),
                                       b.primaryColor));
        }
        if (f.operation) {
            const QString text = OperationLogDisplay::operationLabel(*f.operation);
            _chipTexts << text;
            h->addWidget(removableChip(QStringLiteral("Filters"), text,
                                       run(&OperationLogsController::filterByOperation), b.primaryColor));
        }
        if (f.onlyFailures) {
            _chipTexts << s.onlyFailures();
            h->addWidget(removableChip(QStringLiteral("InfoCircle"), s.onlyFailures(),
                                       run(&OperationLogsController::toggleOnlyFailures), b.errorColor));
        }
        // The flat clear button calls clearFilters through the same guarded `run` wrapper as the
        // chips.
        AppButtonOptions tb;
        tb.type = ButtonType::flat;
        auto *clear = new AppButton(run(&OperationLogsController::clearFilters), s.clearFilters(), tb);
        clear->setObjectName(QStringLiteral("clearFiltersButton"));
        h->addWidget(clear);
        h->addStretch(1);
        _chips->layout()->addWidget(row);
    }

    // The list.
    clearLayout(_list->layout());
    _headers.clear();
    _titles.clear();
    // The cast relies on the constructor having installed a QVBoxLayout on `_list`.
    auto *lv = static_cast<QVBoxLayout *>(_list->layout());
    const auto &logs = _vm->logs();
    // With no rows, the page shows a centred spinner while the controller is loading and the empty
    // state otherwise. The stretches above and below keep either one vertically centred.
    if (logs.empty()) {
        if (_vm->isLoading()) {
            lv->addStretch(1);
            lv->addWidget(new AppIndicator(), 0, Qt::AlignHCenter);
            lv->addStretch(1);
            return;
        }
        lv->addStretch(1);
        lv->addWidget(new SvgIcon(QStringLiteral("ClockSquare"), 48, b.textSecondaryColor), 0, Qt::AlignHCenter);
        AppTextOptions eo;
        eo.textAlign = Qt::AlignHCenter;
        eo.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(b.textSecondaryColor);
        auto *empty = new AppText(s.noOperationLogs(), eo);
        empty->setObjectName(QStringLiteral("emptyState"));
        lv->addWidget(empty);
        lv->addStretch(1);
        return;
    }
    // The current time and the locale are read once, so every day header in one rebuild uses the
    // same reference point.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString lang = KorvelGlobal::instance()->appLocale();
    for (std::size_t i = 0; i < logs.size(); ++i) {
        QString header;
        // A header is added on the first row and wherever the day differs from the row above. For
        // example, rows dated Mon, Mon, Sun get headers on rows 0 and 2. This relies on same-day
        // rows being next to each other in `logs()`.
        if (i == 0 || !OperationLogDisplay::isSameDay(logs[i - 1].createdAt, logs[i].createdAt))
            header = OperationLogDisplay::dayGroup(logs[i].createdAt, now, lang);
        lv->addWidget(_logTile(logs[i], header));
    }
    // A spinner at the end while the next page loads, otherwise 24 px of bottom room.
    if (_vm->isLoadingMore())
        lv->addWidget(new AppIndicator(), 0, Qt::AlignHCenter);
    else
        lv->addSpacing(24);
    lv->addStretch(1);
}

// A tile is an optional day header above a card. The header and the title are appended to
// `_headers` and `_titles` in list order, which keeps dayHeaders and tileTitles in top-to-bottom
// order.
QWidget *OperationLogsScreen::_logTile(const OperationLogModel &e, const QString &dayHeader)
{
    const S &s = S::current();
    const BaseTheme b = baseTheme();
    auto *tile = new QWidget;
    auto *v = new QVBoxLayout(tile);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    if (!dayHeader.isEmpty()) {
        _headers << dayHeader;
        AppTextOptions ho;
        ho.style = appTheme().textStyle(AppTextEnum::labelMedium).withColor(b.textSecondaryColor);
        auto *h = new AppText(dayHeader, ho);
        h->setObjectName(QStringLiteral("dayHeader"));
        v->addSpacing(6);
        v->addWidget(h);
    }
    auto *card = new RoundedBox(appTheme().dialogBackground(), appTheme().dividerColor(), 12);
    card->setObjectName(QStringLiteral("logTile"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    const EntryLook look = lookOf(e);
    // The icon box is a 12 % tint of the entry's colour with an invalid QColor as the border
    // colour.
    auto *iconBox = new RoundedBox(alpha(look.color, 0.12), QColor(), 8);
    iconBox->setFixedSize(36, 36);
    auto *ib = new QHBoxLayout(iconBox);
    ib->setContentsMargins(0, 0, 0, 0);
    ib->addWidget(new SvgIcon(look.icon, 19, look.color), 0, Qt::AlignCenter);
    row->addWidget(iconBox, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    const QString title = OperationLogDisplay::title(e.operation, e.tableAffected);
    _titles << title;
    AppTextOptions to;
    to.style = appTheme().textStyle(AppTextEnum::bodyMedium).withWeight(600);
    texts->addWidget(new AppText(title, to));
    AppTextOptions so;
    so.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
    texts->addWidget(new AppText(OperationLogDisplay::byline(OperationLogDisplay::userLabel(e)), so));
    // The duration line is always shown, for example "<label>: 42ms".
    texts->addWidget(new AppText(s.logDuration() + QStringLiteral(": ") + QString::number(e.durationMs) +
                                     QStringLiteral("ms"),
                                 so));
    QStringList parts;
    // Rows affected and role share one line joined by a bullet, such as "<rows>: 3 • <role>:
    // admin". An empty role string is skipped, and the line is left out when neither part exists.
    if (e.rowsAffected)
        parts << s.logRowsAffected() + QStringLiteral(": ") + QString::number(*e.rowsAffected);
    if (e.userRole && !e.userRole->isEmpty())
        parts << s.logRole() + QStringLiteral(": ") + *e.userRole;
    if (!parts.isEmpty())
        texts->addWidget(new AppText(parts.join(QStringLiteral(" • ")), so));
    // The error text appears only on failed entries that carry a non-empty message, and it is
    // capped at two lines.
    if (!e.isSuccess && e.error && !e.error->isEmpty()) {
        AppTextOptions eo = so;
        eo.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.errorColor);
        eo.maxLines = 2;
        texts->addWidget(new AppText(s.logError() + QStringLiteral(": ") + *e.error, eo));
    }
    row->addLayout(texts, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(4);
    end->addWidget(new AppText(OperationLogDisplay::timeOf(e.createdAt), so), 0, Qt::AlignTop);
    // The failed label sits under the time, in the error colour.
    if (!e.isSuccess) {
        AppTextOptions fo = so;
        fo.style = appTheme().textStyle(AppTextEnum::labelSmall).withColor(b.errorColor);
        end->addWidget(new AppText(s.logFailed(), fo));
    }
    end->addStretch(1);
    row->addLayout(end);
    v->addWidget(card);
    return tile;
}

// The sheet's builder holds only a weak pointer to the controller, because the sheet can outlive
// it.
void OperationLogsScreen::openFilterSheet()
{
    if (!_vm)
        return;
    QPointer<OperationLogsController> vm = _vm;
    openBottomSheetOrDialog(this, [vm](QWidget *) -> QWidget * {
        const S &s = S::current();
        auto *sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("filterSheet"));
        // Every card handler shares this draft, a copy of the current filter, or a default filter
        // when the controller is gone. Nothing reaches the controller until submit.
        auto draft = std::make_shared<OperationLogFilter>(vm ? vm->filter() : OperationLogFilter{});
        auto *v = new QVBoxLayout(sheet);
        v->setContentsMargins(20, 20, 20, 20);
        v->setSpacing(10);
        v->addWidget(AppText::titleMedium(s.filters()));
        // Each card registers a function that sets its selected state from the draft. Every tap
        // changes the draft and then runs them all, so exactly one card per group shows as
        // selected.
        auto refreshers = std::make_shared<QList<std::function<void()>>>();
        auto refreshAll = [refreshers] {
            for (auto &r : *refreshers)
                r();
        };
        // Lays cards out two per row. With an odd count, the last row gets a stretch in place of
        // the second card, so the card keeps half the width; for example, 3 cards give rows [0, 1]
        // and [2, stretch].
        auto pairRows = [v](const QList<QWidget *> &cards) {
            for (int i = 0; i < cards.size(); i += 2) {
                auto *row = new QHBoxLayout;
                row->setSpacing(10);
                row->addWidget(cards[i], 1);
                if (i + 1 < cards.size())
                    row->addWidget(cards[i + 1], 1);
                else
                    row->addStretch(1);
                v->addLayout(row);
            }
        };
        auto section = [v](const QString &t) {
            AppTextOptions o;
            o.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(700);
            v->addWidget(new AppText(t, o));
        };
        section(s.logUser());
        QList<QWidget *> users;
        auto *all = new OptionCard(s.allUsers(), [draft, refreshAll] {
            OperationLogFilter::Changes c;
            c.clearUser = true;
            *draft = draft->copyWith(c);
            refreshAll();
        });
        refreshers->append([all, draft] { all->setSelected(!draft->userId); });
        users << all;
        if (vm)
            for (const OperationLogActor &a : vm->actors()) {
                auto *card = new OptionCard(a.userName + QStringLiteral(" (") + QString::number(a.operationCount) + ')',
                                            [draft, refreshAll, a] {
                                                OperationLogFilter::Changes c;
                                                c.userId = a.userId;
                                                c.userName = a.userName;
                                                *draft = draft->copyWith(c);
                                                refreshAll();
                                            });
                refreshers->append([card, draft, id = a.userId] { card->setSelected(draft->userId == id); });
                users << card;
            }
        pairRows(users);
        section(s.allOperations());
        QList<QWidget *> ops;
        auto *allOps = new OptionCard(s.allOperations(), [draft, refreshAll] {
            OperationLogFilter::Changes c;
            c.clearOperation = true;
            *draft = draft->copyWith(c);
            refreshAll();
        });
        refreshers->append([allOps, draft] { allOps->setSelected(!draft->operation); });
        ops << allOps;
        // Only these three kinds are offered here. The draft keeps whatever operation it started
        // with until another card is tapped.
        for (OperationLogType t : {OperationLogType::insert, OperationLogType::update, OperationLogType::delete_}) {
            auto *card = new OptionCard(OperationLogDisplay::operationLabel(t), [draft, refreshAll, t] {
                OperationLogFilter::Changes c;
                c.operation = t;
                *draft = draft->copyWith(c);
                refreshAll();
            });
            refreshers->append([card, draft, t] { card->setSelected(draft->operation == t); });
            ops << card;
        }
        pairRows(ops);
        // The switch writes straight into the draft and needs no refresh, because it is not part
        // of a card group.
        auto *failures = new AppSwitch(s.onlyFailures(), draft->onlyFailures,
                                       [draft](bool on) { draft->onlyFailures = on; }, QStringLiteral("InfoCircle"));
        v->addWidget(failures);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        // Closes the modal holding the sheet before running the action. If no route is found, the
        // action still runs.
        auto closeThen = [sheet](std::function<void()> then) {
            return [sheet, then] {
                if (ModalRoute *r = ModalRoute::of(sheet))
                    r->close();
                then();
            };
        };
        AppButtonOptions outlined;
        outlined.type = ButtonType::outlined;
        // This button ignores the draft and clears the controller's filter directly.
        buttons->addWidget(new AppButton(closeThen([vm] {
                                             if (vm)
                                                 QCoro::connect(vm->clearFilters(), vm.data(), [] {});
                                         }),
                                         s.clearFilters(), outlined),
                           1);
        // Submit passes the edited draft to applyFilter. Closing the sheet any other way discards
        // the draft.
        auto *submit = new AppButton(closeThen([vm, draft] {
                                         if (vm)
                                             QCoro::connect(vm->applyFilter(*draft), vm.data(), [] {});
                                     }),
                                     s.submitChanges());
        submit->setObjectName(QStringLiteral("submitFilters"));
        buttons->addWidget(submit, 1);
        v->addLayout(buttons);
        // Runs once before the sheet is shown, so the selection matches the starting filter.
        refreshAll();
        return sheet;
    });
}

void OperationLogsScreen::_confirmClear()
{
    if (!_vm)
        return;
    const S &s = S::current();
    // Permission is checked before any dialog is built. A refusal only shows an error toast.
    if (!OperationLogsController::canClearLogs()) {
        KorvelToast::showErrorToast(this, s.clearLogsNotAllowed());
        return;
    }
    const BaseTheme b = baseTheme();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("clearLogsDialog"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(12);
    v->addWidget(new SvgIcon(QStringLiteral("Trash"), 32, b.errorColor), 0, Qt::AlignHCenter);
    AppTextOptions center;
    center.textAlign = Qt::AlignHCenter;
    v->addWidget(AppText::titleMedium(s.clearLogs(), center));
    AppTextOptions warn = center;
    warn.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
    v->addWidget(new AppText(s.clearLogsWarning(), warn));
    auto *h = new QHBoxLayout;
    AppButtonOptions text;
    text.type = ButtonType::flat;
    auto *cancel = new AppButton(
        [box] {
            if (ModalRoute *r = ModalRoute::of(box))
                r->close();
        },
        s.cancel(), text);
    AppButtonOptions red = text;
    red.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(b.errorColor);
    // The dialog can outlive the screen, so the confirm handler holds a weak pointer. It closes
    // the dialog first, then checks both the screen and its controller before clearing.
    QPointer<OperationLogsScreen> self = this;
    auto *confirm = new AppButton(
        [box, self] {
            if (ModalRoute *r = ModalRoute::of(box))
                r->close();
            if (!self || !self->_vm)
                return;
            // clearLogs reports whether anything was cleared. The success toast appears only when
            // it returns true and the screen still exists.
            QCoro::connect(self->_vm->clearLogs(), self.data(), [self](bool cleared) {
                if (self && cleared)
                    KorvelToast::showSuccessToast(self, S::current().logsCleared());
            });
        },
        s.clearLogs(), red);
    confirm->setObjectName(QStringLiteral("confirmClear"));
    h->addWidget(cancel, 1);
    h->addWidget(confirm, 1);
    v->addLayout(h);
    openAppDialog(box, this, true, 420);
}

// These accessors return the texts recorded by the latest rebuild.
QStringList OperationLogsScreen::dayHeaders() const { return _headers; }
QStringList OperationLogsScreen::tileTitles() const { return _titles; }
QStringList OperationLogsScreen::chipTexts() const { return _chipTexts; }
QString OperationLogsScreen::countText() const { return _countText; }

QWidget *OperationLogsScreen::buildPage()
{
    // The page is a fresh screen inside the app scaffold, so each visit creates a new controller.
    return new AppScaffold(new OperationLogsScreen());
}

} // namespace korvel
