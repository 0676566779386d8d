/*
 * Builds the invoice group picker grid. Each row comes from FactorRaasCalculator run over the
 * group with the stored factor options, which gives the raas head date and the price sum. Columns
 * start at the widths the stored invoice layout keeps for the current window width and are then
 * scaled to the dialog. Each column filter writes its range into the controller and asks it for
 * the grid again, while each sort passes its direction and sort type. The controller's list and
 * status signals rebuild the rows and switch between the spinner, the grid and the retry view.
 */
#include "adjustment_of_settlement/select_factor_group_grid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>
#include <nlohmann/json.hpp>

#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/app_date_range_picker.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "calculators/factor_raas_calculator.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "model/currency_enum.h"
#include "utils/date_time_utils.h"

namespace korvel {

namespace {
double plainSum(const FactorGroupListModel &g)
{
    // Uses the same calculator and options as generateRow, so the copied total matches the sum the
    // row shows before grouping.
    return FactorRaasCalculator::fromInvoiceGroup(g, RaasSettings::factorOptions()).priceSum();
}

QString liveCurrency()
{
    const QString hooked = KitEnvironment::currencyName();
    // An empty hooked name falls back to the localized name of the app's default currency.
    return hooked.isEmpty() ? currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency()) : hooked;
}

// The width the invoice list grid keeps for a column, when the stored layout has a usable one.
double storedWidth(const nlohmann::json &layout, const char *field, double fallback)
{
    // Any shape other than an object holding the field, which in turn holds a numeric width, gives
    // the fallback; a layout that failed to parse is not an object, so every column keeps its
    // minimum.
    if (!layout.is_object())
        return fallback;
    const auto it = layout.find(field);
    if (it == layout.end() || !it->is_object())
        return fallback;
    const auto w = it->find("width");
    if (w == it->end() || !w->is_number())
        return fallback;
    const double width = w->get<double>();
    // A zero, negative, NaN or infinite width is refused in favour of the fallback.
    return std::isfinite(width) && width > 0 ? width : fallback;
}
} // namespace

AppGridRow SelectFactorGroupRow::generateRow(const FactorGroupListModel &group, bool showDistance, const QDate &today)
{
    const S &s = S::current();
    // One calculator feeds both the raas cell and the sum cell, so both read the same options.
    const FactorRaasCalculator calc = FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions());
    AppGridRow row;
    row.userData = group.factorGroupId;
    row.cells[QStringLiteral("title")] =
        GroupRowCells::titleCell(group.name, group.colorLabel, group.colorId, group.media.has_value(), group.description);
    row.cells[QStringLiteral("count")] =
        AppGridCell::generateCell(QString::number(group.invoices.size()), {}, qint64(group.invoices.size()));
    if (calc.hasRaas()) {
        const QString date = DateTimeUtils::getFullDateFormatFromDate(QDateTime::fromMSecsSinceEpoch(calc.headDate()));
        const QString distance = SelectGroupRowTexts::text(calc.headDate(), today);
        // passed is -1 for a raas day before today and 0 otherwise; with today on 10 May, a raas
        // on 8 May gives -1 and one on 10 May gives 0.
        const qint64 passed = SelectGroupRowTexts::headDateIsNegative(calc.headDate(), today) ? -1 : 0;
        row.cells[QStringLiteral("raas")] = GroupRowCells::raasCell(date, distance, showDistance, passed, calc.headDate());
    } else {
        // A group without a raas gets a plain cell holding "-" and the value 0 instead of a date.
        row.cells[QStringLiteral("raas")] = AppGridCell::generateCell(QString(), QStringLiteral("-"), qint64(0));
    }
    const double sum = calc.priceSum();
    AppGridCell sumCell = GroupRowCells::sumCell(SelectGroupRowTexts::grouped(sum), sum);
    // The display text is replaced after sumCell has made the cell: the grouped sum, a blank and
    // the live currency name, while the cell keeps the plain sum it was given.
    sumCell.display = SelectGroupRowTexts::grouped(sum) + QLatin1Char(' ') + liveCurrency();
    sumCell.foreground = SelectGroupRowTexts::sumColor();
    row.cells[QStringLiteral("sum")] = sumCell;
    // The Select chip lies in the actions field, so a click on it falls through to cellClicked's
    // last branch, which chooses the group.
    AppGridCell select = AppGridCell::generateCell(QString(), s.select());
    select.look = AppGridCellLook::chip;
    select.tint = appTheme().colors().primaryColor;
    row.cells[QStringLiteral("actions")] = select;
    return row;
}

QString SelectFactorGroupRow::sumCopyText(const FactorGroupListModel &group)
{
    return SelectGroupRowTexts::grouped(plainSum(group));
}

SelectFactorGroupGrid::SelectFactorGroupGrid(AdjustmentOfSettlementController *controller, QWidget *parent)
    : SelectGroupGrid(controller, S::current().selectFactorGroup(), parent)
{
    setObjectName(QStringLiteral("selectFactorGroupGrid"));
    const S &s = S::current();
    const QWidget *host = parent ? parent->window() : nullptr;
    // When there is no window of positive width, the stored layout is looked up for a width of
    // 1300.
    const double windowWidth = host && host->width() > 0 ? host->width() : 1300.0;
    const nlohmann::json layout =
        nlohmann::json::parse(KorvelGlobal::factorColumnsOrder(windowWidth).toStdString(), nullptr, false);
    auto col = [&layout](const QString &field, const QString &title, double minWidth) {
        // A stored width below the minimum is raised to it; a stored 120 for count gives 150, and
        // a stored 200 is kept.
        const double width = std::max(minWidth, storedWidth(layout, field.toUtf8().constData(), minWidth));
        return std::make_shared<AppGridColumn>(field, title, AppGridColumnType::custom, minWidth, width);
    };
    auto title = col(QStringLiteral("title"), s.title(), 170);
    title->searchText = _c->factorGridTitleController;
    title->onSearchChanged = [this](const QString &text) {
        // The text is stored in the controller before titleChanged, so it is already in place when
        // the delayed or immediate reload runs.
        _c->factorGridTitleController = text;
        titleChanged(text);
    };
    auto count = col(QStringLiteral("count"), s.invoices(), 150);
    count->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(asc, FactorGroupGridSortType::factorCount); };
    count->searchWidget = new KorvelRangeCalculatorField(
        [this](std::optional<double> from, std::optional<double> until) {
            // Count bounds are cut to whole numbers towards zero: a range of 2.9 to 7.5 becomes 2
            // to 7.
            _c->factorCountRange = SelectGroupFilterBounds::wholeCounts(from, until);
            _c->getFactorGroupGrid();
        },
        s.filter(), s.invoiceCount());
    auto raas = col(QStringLiteral("raas"), s.raas(), 150);
    raas->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(asc, FactorGroupGridSortType::raasDate); };
    raas->searchWidget = new AppDateRangePicker(
        {}, {},
        [this](const std::optional<QDateTime> &from, const std::optional<QDateTime> &until) {
            // The picked days are widened to whole days before the grid is fetched again.
            _c->factorRaasDateRange = SelectGroupFilterBounds::raasDays(from, until);
            _c->getFactorGroupGrid();
        });
    auto sum = col(QStringLiteral("sum"), s.gridSumTitle(), 160);
    sum->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(asc, FactorGroupGridSortType::priceSum); };
    sum->searchWidget = new KorvelRangeCalculatorField(
        [this](std::optional<double> from, std::optional<double> until) {
            // The total range is stored as typed, without the rounding the count range gets.
            _c->factorPriceSumRange.from = from;
            _c->factorPriceSumRange.to = until;
            _c->getFactorGroupGrid();
        });
    // Actions has no stored width: 130 serves as both its minimum and its width.
    auto actions = std::make_shared<AppGridColumn>(QStringLiteral("actions"), s.options(), AppGridColumnType::custom, 130, 130);
    // 0.61 is the window share that fitColumns treats as the dialog's width; all five columns,
    // actions included, are scaled by the same factor.
    fitColumns({title, count, raas, sum, actions}, 0.61);
    // Names may be cut; counts, dates, totals and the Select button show whole.
    for (const auto &c : {count, raas, sum, actions})
        c->fitContent = true;
    _grid->setColumns({title, count, raas, sum, actions});
    // An empty list shows a blank widget.
    _grid->emptyView = [] { return new QWidget(); };
    connect(_c, &AdjustmentOfSettlementController::factorGroupsChanged, this, [this] { rebuildRows(); });
    connect(_c, &AdjustmentOfSettlementController::factorGroupsStatusChanged, this, [this] {
        // As on the card screen, idle counts as loading, so the spinner shows until the first
        // fetch settles.
        showStatus(_c->factorGroupsStatus().isLoading() || _c->factorGroupsStatus().isIdle(),
                   _c->factorGroupsStatus().isFailure());
    });
    // Comes last because it wires cell taps onto the grid whose columns were just set, and then
    // calls load.
    finishSetup();
}

void SelectFactorGroupGrid::load() { _c->getAllFactorGroups(); }

void SelectFactorGroupGrid::titleSearch() { _c->getFactorGroupGrid(); }

} // namespace korvel
