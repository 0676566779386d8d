/*
 * Holds the shared body of both picker dialogs, along with the helpers their rows and filters use.
 * The constructor lays out a title above a stack holding a spinner, the grid and a retry view, and
 * sets up the single-shot title wait. A subclass then sets its columns, may scale them with
 * fitColumns, and calls finishSetup, which routes grid taps to cellClicked and runs the first
 * load. cellClicked turns a tap into a quick view, a raas toggle, a copy or a choice, checked in
 * that order.
 */
#include "adjustment_of_settlement/select_group_grid_base.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/grid/app_grid_colors.h"
#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/grid/app_grid_model.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "generated/l10n.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/core/display_texts.h"

namespace korvel {

QString SelectGroupRowTexts::text(qint64 headDateMs, const QDate &today)
{
    const S &s = S::current();
    // n is the number of days from today to the raas day: a raas tomorrow gives 1 and a raas
    // yesterday gives -1.
    const qint64 n = today.daysTo(QDateTime::fromMSecsSinceEpoch(headDateMs).date());
    if (n == 0)
        return QLatin1Char(' ') + s.today();
    return DisplayTexts::dayDistanceText(n);
}

bool SelectGroupRowTexts::headDateIsNegative(qint64 headDateMs, const QDate &today)
{
    // Only dates are compared, so a raas earlier today does not count as before today.
    return QDateTime::fromMSecsSinceEpoch(headDateMs).date() < today;
}

QString SelectGroupRowTexts::grouped(double value) { return toPrice(value); }

QColor SelectGroupRowTexts::raasColor(qint64 headDateMs, const QDate &today)
{
    return headDateIsNegative(headDateMs, today) ? baseTheme().errorColor : baseTheme().primaryColor;
}

QColor SelectGroupRowTexts::sumColor() { return baseTheme().amountColor; }

RangeModel<QDateTime> SelectGroupFilterBounds::raasDays(const std::optional<QDateTime> &first,
                                                        const std::optional<QDateTime> &last)
{
    RangeModel<QDateTime> r;
    // Each bound is set only when given; a missing bound is left as the range's default.
    if (first)
        r.from = first->date().startOfDay();
    if (last)
        r.to = QDateTime(last->date(), QTime(23, 59));
    return r;
}

RangeModel<qint64> SelectGroupFilterBounds::wholeCounts(std::optional<double> from, std::optional<double> until)
{
    const auto whole = [](std::optional<double> v) {
        // 3.9 gives 3 and -1.5 gives -1; a missing bound stays missing.
        return v ? std::optional<qint64>(qint64(std::trunc(*v))) : std::nullopt;
    };
    return RangeModel<qint64>{whole(from), whole(until)};
}

SelectGroupGridBase::SelectGroupGridBase(AdjustmentOfSettlementController *controller, const QString &title,
                                         QWidget *parent)
    : QWidget(parent), _c(controller)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    AppTextOptions to;
    to.textAlign = Qt::AlignHCenter;
    auto *heading = AppText::titleLarge(title, to, this);
    heading->setObjectName(QStringLiteral("pickerTitle"));
    col->addWidget(heading);
    auto *holder = new QWidget(this);
    _stack = new QStackedLayout(holder);
    _spinner = new AppIndicator(holder);
    _grid = new AppGrid(holder);
    // Retry calls the subclass's load again; the status signals then switch the stack.
    _retry = new RetryWidget([this] { load(); }, holder);
    // The grid takes 0.7 of the window's height, less the title.
    if (parent && parent->window() && parent->window()->height() > 0)
        holder->setMinimumHeight(std::max(240, int(parent->window()->height() * 0.7) - 80));
    // The spinner is added first, so it is the page shown until showStatus picks another.
    _stack->addWidget(_spinner);
    _stack->addWidget(_grid);
    _stack->addWidget(_retry);
    col->addWidget(holder, 1);
    // Single-shot, so each restart while the user types pushes the search 100 ms further out, and
    // only the last text is searched.
    _titleDebounce.setSingleShot(true);
    _titleDebounce.setInterval(titleSearchDelayMs);
    connect(&_titleDebounce, &QTimer::timeout, this, [this] { titleSearch(); });
}

void SelectGroupGridBase::fitColumns(const QList<AppGridColumnPtr> &columns, double dialogShare) const
{
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a sized window, or without columns, the widths are left as they are.
    if (!host || host->width() <= 0 || columns.isEmpty())
        return;
    // The dialog's padding, this picker's margins and the grid's own.
    const double available = host->width() * dialogShare - 2 * 16 - 2 * 16 - AppGrid::startMargin - 2 * AppGrid::margin;
    double total = 0;
    for (const AppGridColumnPtr &c : columns)
        total += c->width;
    if (total <= 0 || available <= 0)
        return;
    // One scale for all columns keeps their proportions: widths totalling 770 with 700 available
    // scale by about 0.91, so 170 becomes 154.
    const double scale = available / total;
    for (const AppGridColumnPtr &c : columns) {
        // Flooring keeps the sum of the widths at or below the available width.
        c->width = std::floor(c->width * scale);
        // A minimum above the scaled width is lowered to it, so the minimums cannot push the grid
        // wider than the dialog.
        c->minWidth = std::min(c->minWidth, c->width);
    }
}

void SelectGroupGridBase::finishSetup()
{
    const AppGridColors colors = AppGridColors::current();
    // The tap carries the source row index; that row's userData holds the group uuid, and an index
    // with no row is ignored.
    _grid->onCellTapped = [this](int sourceRow, const QString &field, const QString &part) {
        if (const AppGridRow *row = _grid->row(sourceRow))
            cellClicked(field, row->userData.toString(), part);
    };
    for (QTableView *view : {_grid->frozenStartView(), _grid->bodyView(), _grid->frozenEndView()}) {
        // The space under the last row takes the grid's background in both looks.
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, colors.background);
        view->setPalette(pal);
    }
    // load runs last, once the columns, tap handling and palettes are in place.
    load();
}

void SelectGroupGridBase::showEvent(QShowEvent *event) { QWidget::showEvent(event); }

QString SelectGroupGridBase::shownState() const
{
    if (_stack->currentWidget() == _grid)
        return QStringLiteral("grid");
    return _stack->currentWidget() == _retry ? QStringLiteral("retry") : QStringLiteral("spinner");
}

void SelectGroupGridBase::showStatus(bool loading, bool failed)
{
    // Loading takes precedence over failure; otherwise a failure shows retry and anything else
    // shows the grid.
    _stack->setCurrentWidget(loading ? _spinner : failed ? _retry : static_cast<QWidget *>(_grid));
}

void SelectGroupGridBase::titleChanged(const QString &text)
{
    // Clearing the title searches at once, without the wait, and stops any pending search for
    // older text.
    if (text.isEmpty()) {
        _titleDebounce.stop();
        titleSearch();
    } else {
        _titleDebounce.start();
    }
}

void SelectGroupGridBase::closeDialog()
{
    // Outside a modal route nothing closes.
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

void SelectGroupGridBase::cellClicked(const QString &field, const QString &uuid, const QString &part)
{
    // The title's icon parts are checked before the field, so a paperclip or description tap never
    // chooses the group.
    if (part == GroupRowCells::paperclip || part == GroupRowCells::description) {
        quickView(uuid, part);
        return;
    }
    if (field == QLatin1String("raas")) {
        // remove returns false when the uuid was absent, so the same click switches it on or off;
        // the rows are rebuilt to show the new text.
        if (!_showDistance.remove(uuid))
            _showDistance.insert(uuid);
        rebuildRows();
        return;
    }
    if (field == QLatin1String("sum")) {
        copySum(uuid);
        return;
    }
    // Any other field, the title text and the Select chip included, chooses the group.
    choose(uuid);
}

} // namespace korvel
