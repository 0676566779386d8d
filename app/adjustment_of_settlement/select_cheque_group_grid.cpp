/*
 * Builds the cheque-group picker: a grid with title, count, raas, sum and actions columns over the
 * controller's loaded cheque groups. A filter widget in a column writes its value into the
 * controller's title text or ranges and then calls getChequeGroupGrid. Clicking a column's sort
 * calls getChequeGroupGrid with that column's sort type. The rows are rebuilt on
 * chequeGroupsChanged using generateRow. The load status of the full load drives the grid's
 * loading and failure views.
 */
#include "adjustment_of_settlement/select_cheque_group_grid.h"

#include <QClipboard>
#include <QGuiApplication>

#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/app_date_range_picker.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "calculators/cheque_raas_calculator.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "model/currency_enum.h"
#include "utils/date_time_utils.h"

#include <cmath>

namespace korvel {

namespace {
double chequeSum(const ChequeGroupListModel &g)
{
    // The round type is read from RaasSettings on every call, so the total follows the current
    // setting.
    return ChequeRaasCalculator(g, RaasSettings::chequeRoundType()).priceSum();
}

} // namespace

AppGridRow SelectChequeGroupRow::generateRow(const ChequeGroupListModel &group, bool showDistance, const QDate &today)
{
    const S &s = S::current();
    const ChequeRaasCalculator calc(group, RaasSettings::chequeRoundType());
    AppGridRow row;
    // The row carries the group's id, so a chosen row can be matched with selectChequeGroup.
    row.userData = group.chequeGroupId;
    row.cells[QStringLiteral("title")] =
        GroupRowCells::titleCell(group.name, group.colorLabel, group.colorId, group.media.has_value(), group.description);
    row.cells[QStringLiteral("count")] =
        AppGridCell::generateCell(QString::number(group.cheques.size()), {}, qint64(group.cheques.size()));
    if (calc.hasRaas()) {
        const QString date = DateTimeUtils::getFullDateFormatFromDate(QDateTime::fromMSecsSinceEpoch(calc.headDate()));
        const QString distance = SelectGroupRowTexts::text(calc.headDate(), today);
        // passed is −1 when headDateIsNegative holds for the head date against today, otherwise 0.
        const qint64 passed = SelectGroupRowTexts::headDateIsNegative(calc.headDate(), today) ? -1 : 0;
        row.cells[QStringLiteral("raas")] = GroupRowCells::raasCell(date, distance, showDistance, passed, calc.headDate());
    } else {
        // No raas (no cheques, or no start date): nothing that reads as a date.
        row.cells[QStringLiteral("raas")] = AppGridCell::generateCell(QString(), QStringLiteral("-"), qint64(0));
    }
    const double sum = calc.priceSum();
    AppGridCell sumCell = GroupRowCells::sumCell(SelectGroupRowTexts::grouped(sum), sum);
    // The shown text is replaced by the grouped total, a space and the full name of the default
    // currency, the same text sumCopyText returns.
    sumCell.display = sumCopyText(group);
    sumCell.foreground = SelectGroupRowTexts::sumColor();
    row.cells[QStringLiteral("sum")] = sumCell;
    // An empty value with the Select text, drawn as a chip tinted in the primary colour.
    AppGridCell select = AppGridCell::generateCell(QString(), s.select());
    select.look = AppGridCellLook::chip;
    select.tint = appTheme().colors().primaryColor;
    row.cells[QStringLiteral("actions")] = select;
    return row;
}

QString SelectChequeGroupRow::sumCopyText(const ChequeGroupListModel &group)
{
    return SelectGroupRowTexts::grouped(chequeSum(group)) + QLatin1Char(' ')
           + currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency(), CurrencyForm::Full);
}

SelectChequeGroupGrid::SelectChequeGroupGrid(AdjustmentOfSettlementController *controller, QWidget *parent)
    : SelectGroupGrid(controller, S::current().selectChequeGroup(), parent)
{
    setObjectName(QStringLiteral("selectChequeGroupGrid"));
    const S &s = S::current();
    auto col = [](const QString &field, const QString &title, double minWidth, double width) {
        return std::make_shared<AppGridColumn>(field, title, AppGridColumnType::custom, minWidth, width);
    };
    auto title = col(QStringLiteral("title"), s.chequeGridTitle(), 130, 200);
    // Starts from the controller's text, so reopening the picker keeps the previous title filter.
    title->searchText = _c->chequeGridTitleController;
    title->onSearchChanged = [this](const QString &text) {
        _c->chequeGridTitleController = text;
        titleChanged(text);
    };
    title->onAscendingSortChanged = [this](bool asc) { _c->getChequeGroupGrid(asc, GridChequeGroupSortType::name); };
    auto count = col(QStringLiteral("count"), s.cheques(), 135, 135);
    count->onAscendingSortChanged = [this](bool asc) { _c->getChequeGroupGrid(asc, GridChequeGroupSortType::chequeCount); };
    count->searchWidget = new KorvelRangeCalculatorField(
        [this](std::optional<double> from, std::optional<double> until) {
            _c->chequeCountRange = SelectGroupFilterBounds::wholeCounts(from, until);
            // Reloads with the default arguments (ascending, no sort type), so a filter change
            // drops a sort chosen earlier.
            _c->getChequeGroupGrid();
        },
        s.filter());
    auto raas = col(QStringLiteral("raas"), s.raasDate(), 155, 155);
    raas->onAscendingSortChanged = [this](bool asc) { _c->getChequeGroupGrid(asc, GridChequeGroupSortType::raasDate); };
    raas->searchWidget = new AppDateRangePicker(
        {}, {},
        [this](const std::optional<QDateTime> &from, const std::optional<QDateTime> &until) {
            // The chosen dates pass through SelectGroupFilterBounds::raasDays before they are
            // stored.
            _c->chequeRaasDateRange = SelectGroupFilterBounds::raasDays(from, until);
            _c->getChequeGroupGrid();
        },
        s.chequeGridFilter());
    auto sum = col(QStringLiteral("sum"), s.priceSum(), 150, 150);
    sum->onAscendingSortChanged = [this](bool asc) { _c->getChequeGroupGrid(asc, GridChequeGroupSortType::priceSum); };
    sum->searchWidget = new KorvelRangeCalculatorField(
        [this](std::optional<double> from, std::optional<double> until) {
            // Unlike the count and date filters, the sum bounds are stored just as given.
            _c->chequePriceSumRange.from = from;
            _c->chequePriceSumRange.to = until;
            _c->getChequeGroupGrid();
        },
        s.amount());
    auto actions = col(QStringLiteral("actions"), s.options(), 150, 230);
    // 0.6 is the same fraction of the window as the width of the dialog the settlement page opens
    // this picker in.
    fitColumns({title, count, raas, sum, actions}, 0.6);
    // Names may be cut; counts, dates, totals and the Select button show whole.
    for (const auto &c : {count, raas, sum, actions})
        c->fitContent = true;
    _grid->setColumns({title, count, raas, sum, actions});
    // An empty result shows a blank widget.
    _grid->emptyView = [] { return new QWidget(); };
    connect(_c, &AdjustmentOfSettlementController::chequeGroupsChanged, this, [this] { rebuildRows(); });
    connect(_c, &AdjustmentOfSettlementController::chequeGroupsStatusChanged, this, [this] {
        // Idle counts as loading, so before the first load finishes the grid shows its loading
        // state.
        showStatus(_c->chequeGroupsStatus().isLoading() || _c->chequeGroupsStatus().isIdle(),
                   _c->chequeGroupsStatus().isFailure());
    });
    finishSetup();
}

// The full load ignores the title text and ranges and uses only the search text.
void SelectChequeGroupGrid::load() { _c->getAllChequeGroups(); }

void SelectChequeGroupGrid::titleSearch()
{
    // A title search lists by name; clearing it lists in the same order at once.
    _c->getChequeGroupGrid(true, GridChequeGroupSortType::name);
}

} // namespace korvel
