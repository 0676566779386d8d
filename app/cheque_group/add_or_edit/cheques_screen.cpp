/*
 * Builds the first step of adding or editing a cheque group: an app-bar host on top, a scrolling
 * list with one AddChequeListItem per controller row, a floating add button, and keyboard
 * shortcuts. The controller's signals drive the view. rowsChanged rebuilds every row and then the
 * bar, while totalsChanged and selectionChanged rebuild only the bar. Row actions either call the
 * controller directly or open modal dialogs that change the controller's rows. Continue asks the
 * controller for an error first, then pushes the add or edit group route. Series pushes the
 * mosalsal route and recomputes the totals when that route returns.
 */
#include "cheque_group/add_or_edit/cheques_screen.h"

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "_zv_shared/widgets/list_report_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "cheque_group/add_or_edit/add_cheque_list_item.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/add_or_edit/delete_cheque_dialog.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "model/currency_enum.h"

#include <QHBoxLayout>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvel {

namespace {

// "Exit cheque list" with Yes and No; Yes runs the action.
QWidget *exitConfirmation(const QString &text, std::function<void()> onYes)
{
    const S &s = S::current();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("exitChequesDialog"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(14);
    AppTextOptions to;
    to.style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(700);
    to.textAlign = Qt::AlignHCenter;
    col->addWidget(new AppText(s.exitChequeGroup(), to, w));
    AppTextOptions mo;
    mo.type = AppTextEnum::bodyMedium;
    mo.textAlign = Qt::AlignHCenter;
    col->addWidget(new AppText(text, mo, w));
    auto *row = new QHBoxLayout;
    // The Yes button first closes the modal route that hosts this dialog and only then runs the
    // action. The action is moved into the lambda, so the dialog owns it from here on.
    auto *yes = AppButton::filled([w, onYes = std::move(onYes)] {
        if (ModalRoute *r = ModalRoute::of(w))
            r->close();
        onYes();
    }, s.yes(), {}, w);
    yes->setObjectName(QStringLiteral("yes"));
    auto *no = AppButton::outlined([w] {
        if (ModalRoute *r = ModalRoute::of(w))
            r->close();
    }, s.no(), {}, w);
    no->setObjectName(QStringLiteral("no"));
    row->addWidget(yes, 1);
    row->addWidget(no, 1);
    col->addLayout(row);
    return w;
}

} // namespace

ChequesScreen::ChequesScreen(ChequeBaseController *controller, QWidget *parent) : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("chequesScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // A bare box whose only child is the current CustomAppBar, which rebuildAppBar swaps out.
    _appBarHost = new QWidget(inner);
    new QVBoxLayout(_appBarHost);
    _appBarHost->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_appBarHost);
    _scroll = new AppScrollArea(inner);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _list = new QWidget(_scroll);
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(24, 12, 24, 32);
    _listLayout->setSpacing(10);
    _scroll->setWidget(_list);
    // The page lies on the look's own background.
    _scroll->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    // The scroll area goes in wrapped in AppScrollBar with stretch 1, so the list takes all the
    // height the bar and the add button leave.
    col->addWidget(new AppScrollBar(_scroll), 1);
    auto *fab = kitIconButton(QStringLiteral("add"), [this] { addNewCheque(); }, 28, inner);
    fab->setObjectName(QStringLiteral("addRowFab"));
    auto *fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(24, 0, 24, 16);
    fabRow->addWidget(fab);
    fabRow->addStretch(1);
    col->addLayout(fabRow);
    // These shortcut ids match the hotKeyId values given to the New cheque and Continue buttons in
    // rebuildAppBar, and Escape leads to onBack.
    outer->addWidget(new KeyboardEventDetector(inner,
                                               {{QStringLiteral("escape"), [this] { onBack(); }},
                                                {QStringLiteral("cheque_new"), [this] { addNewCheque(); }},
                                                {QStringLiteral("save_cheques"), [this] { onGoNext(); }}},
                                               this));
    // rowsChanged rebuilds the whole list, and rebuildRows ends by rebuilding the bar too. Totals
    // and selection changes need only the bar.
    connect(controller, &ChequeBaseController::rowsChanged, this, &ChequesScreen::rebuildRows);
    connect(controller, &ChequeBaseController::totalsChanged, this, &ChequesScreen::rebuildAppBar);
    connect(controller, &ChequeBaseController::selectionChanged, this, &ChequesScreen::rebuildAppBar);
    // A status change shows a toast only when the status carries a failure message.
    connect(controller, &ChequeBaseController::chequeGroupStatusChanged, this, [this] {
        if (const FailureModel *f = _controller->chequeGroupStatus().message())
            KorvelToast::showErrorToast(this, f->message());
    });
    // The bar is built first so the host is never empty. rebuildRows builds it once more after the
    // rows exist.
    rebuildAppBar();
    rebuildRows();
}

QList<AddChequeListItem *> ChequesScreen::rowItems() const
{
    // Only direct children of the list count, so widgets nested inside a row are not returned.
    // Rows that rebuildRows removed with deleteLater are still found here until control returns to
    // the event loop.
    return _list->findChildren<AddChequeListItem *>(QString(), Qt::FindDirectChildrenOnly);
}

void ChequesScreen::rebuildAppBar()
{
    const S &s = S::current();
    const AppTheme &t = appTheme();
    if (_appBar) {
        // Out of the tree at once (a button of the old bar may be running this).
        _appBar->hide();
        _appBar->setParent(nullptr);
        _appBar->deleteLater();
    }
    CustomAppBarOptions o;
    AppTextOptions so;
    so.type = AppTextEnum::titleSmall;
    // Reads as the count label, the number of cheques, five spaces, the sum label, the formatted
    // price sum and the default currency's localized name. For example, with 3 cheques: "<count
    // label> 3     <sum label> <amount> <currency>".
    auto *totals = new AppText(s.chequeCount() + QLatin1Char(' ') + QString::number(_controller->chequesCount()) +
                                   QStringLiteral("     ") + s.sum() + QLatin1Char(' ') +
                                   ChequeGroupRow::amountText(_controller->priceSum()) + QLatin1Char(' ') +
                                   currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency()),
                               so);
    totals->setObjectName(QStringLiteral("totals"));
    totals->setContentsMargins(16, 0, 0, 0);
    o.titleActions << totals;
    // The report button appears in both modes.
    auto *report = kitIconButton(QStringLiteral("receipt"), [this] { openReport(); }, 22);
    report->setObjectName(QStringLiteral("report"));
    report->setToolTip(s.report());
    // Normal mode shows the list title with report, sort, New cheque and Continue.
    if (!_controller->isSelectionMode()) {
        o.title = s.chequesList();
        auto *sort = kitIconButton(QStringLiteral("SortAscending"), [this] { openSort(); }, 22);
        sort->setObjectName(QStringLiteral("sort"));
        sort->setToolTip(s.sort());
        AppButtonOptions no;
        no.hotKeyId = QStringLiteral("cheque_new");
        auto *add = new AppButton([this] { addNewCheque(); }, s.newCheque(), no);
        add->setObjectName(QStringLiteral("newCheque"));
        AppButtonOptions co;
        co.hotKeyId = QStringLiteral("save_cheques");
        auto *next = new AppButton([this] { onGoNext(); }, s.continueLabel(), co);
        next->setObjectName(QStringLiteral("continue"));
        o.actions = {report, sort, add, next};
    } else {
        o.title = QString::number(_controller->selectedCount()) + QLatin1Char(' ') + s.itemsSelected();
        auto *close = kitIconButton(QStringLiteral("close"), [this] { _controller->closeSelectionMode(); }, 22);
        close->setObjectName(QStringLiteral("closeSelection"));
        o.leading = close;
        o.actions = {report};
        if (_controller->selectedCount() > 0) {
            AppButtonOptions dopt;
            dopt.type = ButtonType::outlined;
            dopt.textStyle = t.textStyle(AppTextEnum::titleMedium).withColor(t.colors().errorColor);
            dopt.borderColor = t.colors().errorColor;
            // The trash icon is shown only when the icon kit has it. Without it the button has
            // text only.
            if (kitIconExists(QStringLiteral("Trash")))
                dopt.startIcon = new SvgIcon(QStringLiteral("Trash"), 18, t.colors().errorColor);
            auto *del = new AppButton([this] { deleteSelectedRows(); }, s.delete_(), dopt);
            del->setObjectName(QStringLiteral("deleteSelected"));
            o.actions << del;
        }
    }
    // The old bar has already left the host, so the host's layout now holds just this one.
    _appBar = new CustomAppBar(o, _appBarHost);
    _appBarHost->layout()->addWidget(_appBar);
}

void ChequesScreen::rebuildRows()
{
    // The scroll position is saved before the rows are torn down and restored after, so a rebuild
    // does not jump back to the top.
    const int scroll = _scroll->verticalScrollBar()->value();
    // Old rows are hidden at once but deleted later. The tap and edit actions below call
    // rebuildRows from inside a row's own handler, and deleting that row right away would destroy
    // the code still running.
    for (AddChequeListItem *item : rowItems()) {
        item->hide();
        item->deleteLater();
    }
    // Removes every layout item, including the trailing stretch. Deleting a QLayoutItem does not
    // delete its widget; the widgets were handled above.
    while (QLayoutItem *it = _listLayout->takeAt(0))
        delete it;
    AddChequeListItemActions a;
    // Saving a row needs no action on this screen.
    a.save = [](quint64) {};
    a.cancel = [this](quint64 key) { cancelRow(key); };
    // In selection mode a tap toggles the row's selection. Otherwise it marks the row as editing
    // and rebuilds, so the row comes back showing its editor.
    a.tap = [this](quint64 key) {
        if (_controller->isSelectionMode()) {
            if (const auto *row = _controller->rowByKey(key))
                _controller->setRowSelected(key, !row->isSelected);
        } else if (auto *row = _controller->rowByKey(key)) {
            row->isEditing = true;
            rebuildRows();
        }
    };
    a.select = [this](quint64 key) { _controller->selectRow(key); };
    a.copy = [this](quint64 key) { _controller->copyCheque(key); };
    a.series = [this](quint64 key) { onSeries(key); };
    a.edit = [this](quint64 key) {
        if (auto *row = _controller->rowByKey(key)) {
            row->isEditing = true;
            rebuildRows();
        }
    };
    a.remove = [this](quint64 key) { deleteRow(key); };
    // One item per controller row, in the controller's order. Each item gets the row's key and its
    // index i.
    const auto &rows = _controller->cheques;
    for (size_t i = 0; i < rows.size(); ++i)
        _listLayout->addWidget(new AddChequeListItem(_controller, rows[i].key, int(i), a, _list));
    // The stretch keeps the rows packed at the top.
    _listLayout->addStretch(1);
    _scroll->verticalScrollBar()->setValue(scroll);
    rebuildAppBar();
}

void ChequesScreen::addNewCheque()
{
    // A false result from the controller means no row was added, and the user sees an
    // invalid-information toast.
    if (!_controller->addNewCheque())
        KorvelToast::showErrorToast(this, S::current().invalidInformation());
}

void ChequesScreen::cancelRow(quint64 key)
{
    // A false result means the row was kept, and the toast says that one cheque is required.
    if (!_controller->cancelRow(key))
        KorvelToast::showErrorToast(this, S::current().oneChequeIsRequired());
}

void ChequesScreen::onGoNext()
{
    // Ignored while any dialog is open, because the save_cheques shortcut can fire behind it.
    if (ModalRoute::isAnyOpen(this))
        return;
    if (const auto error = _controller->continueError()) {
        KorvelToast::showErrorToast(this, *error);
        return;
    }
    // Once continueError has passed, the last row leaves editing mode before the rows are redrawn.
    _controller->cheques.back().isEditing = false;
    rebuildRows();
    AppNavigator *nav = AppNavigator::root();
    if (!nav)
        return;
    // Edit mode passes the group id to the edit route. Add mode pushes the add route with no
    // arguments.
    if (_controller->isEdit())
        nav->pushNamed(QStringLiteral("/editChequeGroup"), {{QStringLiteral("chequeGroupId"), _controller->chequeGroupId()}});
    else
        nav->pushNamed(QStringLiteral("/addChequeGroup"));
}

void ChequesScreen::onBack()
{
    if (ModalRoute::isAnyOpen(this))
        return;
    auto leave = [] {
        if (AppNavigator *nav = AppNavigator::root())
            nav->pop();
    };
    // When the controller has no question, nothing would be lost and the screen pops at once.
    // Otherwise the confirmation dialog runs leave on Yes.
    const auto question = _controller->exitConfirmation();
    if (!question) {
        leave();
        return;
    }
    openAppDialog(exitConfirmation(*question, leave), this, !_controller->isEdit());
}

void ChequesScreen::onSeries(quint64 key)
{
    // The chosen row's key is stored on the controller, and MosalsalScreen reads it as its
    // template row.
    _controller->selectedMosalsalSimple = key;
    AppNavigator *nav = AppNavigator::root();
    if (!nav)
        return;
    // The pushed route can outlive this screen. The QPointer makes the result callback do nothing
    // if the screen is gone, and otherwise it recomputes the totals and redraws the rows.
    QPointer<ChequesScreen> self = this;
    auto done = [self](const QVariant &) {
        if (!self)
            return;
        self->_controller->calculatePriceSumAndCount();
        self->rebuildRows();
    };
    if (_controller->isEdit())
        nav->pushNamed(QStringLiteral("/mosalsalFromEdit"), {{QStringLiteral("chequeGroupId"), _controller->chequeGroupId()}},
                       {}, {}, done);
    else
        nav->pushNamed(QStringLiteral("/mosalsalFromAdd"), {}, {}, {}, done);
}

ModalRoute *ChequesScreen::openSort()
{
    QPointer<ChequeBaseController> c = _controller;
    // The sheet's builder receives the controller as a QPointer rather than this screen.
    return openBottomSheetOrDialog(this, [c](QWidget *) -> QWidget * { return new ChequeListSortWidget(c); });
}

ModalRoute *ChequesScreen::openReport()
{
    // The report is computed on the controller before the dialog reads it.
    _controller->chequesReport();
    return openAppDialog(new ListReportWidget(_controller->report(), S::current().chequesReport()), this);
}

ModalRoute *ChequesScreen::deleteRow(quint64 key)
{
    return openAppDialog(new DeleteChequeDialog(_controller, key), this);
}

ModalRoute *ChequesScreen::deleteSelectedRows()
{
    return openAppDialog(new DeleteManyChequeDialog(_controller), this);
}

} // namespace korvel
