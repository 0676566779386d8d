/*
 * Builds the invoice group grid. FactorGroupRow turns one group and a precomputed
 * FactorRaasCalculator into a grid row of named cells. FactorColumnsLayoutStore keeps the column
 * layout in preferences and falls back to a default sized for the window when the stored JSON does
 * not match this grid. FactorGroupGrid connects each column's sort, search and range filter to the
 * list controller, computes each group's calculator in rebuildRows and builds rows on demand from
 * the controller's list. Cell clicks are resolved to a group uuid, then select it, toggle its
 * distance text, copy its sum or run one of its actions.
 */
#include "factor_group/list/factor_group_grid.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "utils/side_thread.h"
#include "utils/year_offsets.h"
#include "_core/handlers/text_share_handler.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/app_date_range_picker.h"
#include "_zv_shared/grid/app_grid_colors.h"
#include "_zv_shared/grid/app_grid_model.h"
#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "calculators/factor_raas_calculator.h"
#include "utils/exact_decimal.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "model/currency_enum.h"
#include "preferences/korveltems.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/core/display_texts.h"

#include <nlohmann/json.hpp>

namespace korvel {

namespace {

} // namespace

// ---- FactorGroupRow ----

QString FactorGroupRow::currencyName()
{
    // A currency name set through KitEnvironment takes priority; when it is empty, the localized
    // name of the app's default currency is used.
    const QString hooked = KitEnvironment::currencyName();
    return hooked.isEmpty() ? currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency()) : hooked;
}

QString FactorGroupRow::amountText(double value)
{
    // Every amount on screen is written by the one amount helper.
    return toPrice(value);
}

// Compares local calendar dates, not times. A head date at 09:00 tomorrow seen at 23:00 today
// gives 1, and a head date in the past gives a negative count.
qint64 FactorGroupRow::dayDistance(qint64 headDateMs, qint64 nowMs)
{
    const QDate head = QDateTime::fromMSecsSinceEpoch(headDateMs).date();
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    return today.daysTo(head);
}

QString FactorGroupRow::distanceText(qint64 headDateMs, qint64 nowMs)
{
    return DisplayTexts::dayDistanceText(dayDistance(headDateMs, nowMs));
}

QString FactorGroupRow::fullDateText(qint64 dayMs)
{
    // Many groups share a raas day; its calendar text is worked out once per day and language.
    static QHash<QPair<qint64, QString>, QString> cache;
    // The locale is part of the key, so after a language switch the cache never returns text in
    // the old language.
    const QPair<qint64, QString> key(dayMs, KorvelGlobal::instance()->appLocale());
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Past 20000 entries the whole cache is cleared rather than trimmed, which keeps its size
    // bounded.
    if (cache.size() > 20000)
        cache.clear();
    const QString text = DateTimeUtils::getFullDateFormatFromDate(QDateTime::fromMSecsSinceEpoch(dayMs));
    cache.insert(key, text);
    return text;
}

// The shorter overloads fill in the currency name, then the calculator and the current time. The
// grid itself calls the full overload with values it computed once per reset.
AppGridRow FactorGroupRow::generateRow(const FactorGroupListModel &group, int index, bool showDistance)
{
    return generateRow(group, index, showDistance, currencyName());
}

AppGridRow FactorGroupRow::generateRow(const FactorGroupListModel &group, int index, bool showDistance,
                                       const QString &currency)
{
    return generateRow(group, index, showDistance, currency,
                       FactorRaasCalculator::fromInvoiceGroup(group, RaasSettings::factorOptions()),
                       QDateTime::currentMSecsSinceEpoch());
}

AppGridRow FactorGroupRow::generateRow(const FactorGroupListModel &group, int index, bool showDistance,
                                       const QString &currency, const FactorRaasCalculator &calc, qint64 now)
{
    const S &s = S::current();
    AppGridRow row;
    // The selected and pinned flags hold the group's state at the time the row is built. userData
    // carries the uuid that taps and menus use to look the group up.
    row.isSelected = std::make_shared<AppGridFlag>(group.isSelected);
    row.isPinned = std::make_shared<AppGridFlag>(group.isPinned);
    row.userData = group.factorGroupId;

    row.cells[QStringLiteral("number")] = GroupRowCells::numberCell(index, group.isSelected, group.isPinned);
    row.cells[QStringLiteral("title")] =
        GroupRowCells::titleCell(group.name, group.colorLabel, group.colorId, group.media.has_value(), group.description);
    row.cells[QStringLiteral("payee")] =
        AppGridCell::generateCell(group.payee, group.payee.isEmpty() ? s.factorGroupRow_dash() : group.payee);
    row.cells[QStringLiteral("count")] =
        AppGridCell::generateCell(QString::number(group.invoices.size()), {}, qint64(group.invoices.size()));
    // With a raas, the cell carries the full date, the distance text, whether to show that text,
    // the signed day distance and the head date; without one, it is an empty value shown as a
    // dash.
    if (calc.hasRaas()) {
        row.cells[QStringLiteral("raas")] =
            GroupRowCells::raasCell(fullDateText(calc.headDate()), distanceText(calc.headDate(), now), showDistance,
                                    dayDistance(calc.headDate(), now), calc.headDate());
    } else {
        row.cells[QStringLiteral("raas")] = AppGridCell::generateCell(QString(), s.factorGroupRow_dash());
    }
    const QString sum = amountText(calc.priceSum());
    AppGridCell sumCell = GroupRowCells::sumCell(sum, calc.priceSum());
    // The sum cell is built from the plain amount text, and then its display text gets a space and
    // the currency name appended.
    sumCell.display = sum + QLatin1Char(' ') + currency;
    row.cells[QStringLiteral("sum")] = sumCell;
    row.cells[QStringLiteral("actions")] = GroupRowCells::actionsCell(s.factorGroupRow_menu());
    return row;
}

// ---- FactorColumnsLayoutStore ----

bool FactorColumnsLayoutStore::isValid(const QString &json)
{
    // Parsing is called with exceptions off, so malformed JSON comes back as a discarded value
    // instead of throwing.
    const auto root = nlohmann::json::parse(json.toStdString(), nullptr, false);
    // The object must have exactly one entry per field, so a layout with an extra or a missing
    // column is rejected.
    if (root.is_discarded() || !root.is_object() || root.size() != std::size_t(fields().size()))
        return false;
    QSet<int> orders;
    const QStringList names = fields();
    for (const QString &field : names) {
        const auto it = root.find(field.toStdString());
        if (it == root.end() || !it->is_object())
            return false;
        const auto order = it->find("order");
        const auto width = it->find("width");
        if (order == it->end() || !order->is_number_integer() || width == it->end() || !width->is_number())
            return false;
        const int o = order->get<int>();
        const double w = width->get<double>();
        // With n fields, n distinct orders each in 0..n-1 make up exactly a permutation of the
        // columns. Widths must be finite and greater than zero.
        if (o < 0 || o >= names.size() || orders.contains(o) || !std::isfinite(w) || w <= 0)
            return false;
        orders.insert(o);
    }
    return true;
}

std::optional<QString> FactorColumnsLayoutStore::load(const QString &key) const
{
    const std::optional<QString> stored = _prefs.load(key);
    if (stored && isValid(*stored))
        return stored;
    // Never written, or not a layout of this grid: the default for this window.
    const double width = _windowWidth ? _windowWidth() : 1300.0;
    return QString::fromStdString(Korveltems::factorGridDefaultOrders(width).dump());
}

void FactorColumnsLayoutStore::save(const QString &key, const QString &json) { _prefs.save(key, json); }

// ---- FactorGroupGrid ----

FactorGroupGrid::FactorGroupGrid(FactorGroupListController *controller, std::function<void(const QString &)> onTap,
                                 std::function<void(const QString &)> onEdit, std::function<void(const QString &)> onPrint,
                                 std::function<void(const QString &)> onDelete, QWidget *parent)
    : GroupListGridBase(parent), _c(controller), _onTap(std::move(onTap)), _onEdit(std::move(onEdit)), _onPrint(std::move(onPrint)),
      _onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("factorGroupGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _grid = new AppGrid(this);
    layout->addWidget(_grid);
    // Title search waits titleSearchDelayMs after the last change before reloading; each start
    // restarts the single-shot timer.
    _searchDebounce.setSingleShot(true);
    _searchDebounce.setInterval(titleSearchDelayMs);
    connect(&_searchDebounce, &QTimer::timeout, this, [this] { _c->getFactorGroupGrid(); });

    // The default widths add up to 1.2 of the width they are made for; made for the grid's own
    // width over 1.2 they fill the grid without a sideways scroll.
    _grid->setLayoutStore(std::make_shared<FactorColumnsLayoutStore>([this] {
                              const QWidget *w = window();
                              const int width = w && w->width() > 0 ? w->width() - 300 : 1000;
                              // For a 1500-pixel window: 1500 - 300 = 1200, and 1200 / 1.2 = 1000
                              // is the width the defaults are made for. Windows narrower than 900
                              // pixels are floored at 600 / 1.2 = 500, and a window not yet sized
                              // uses 1000, giving about 833.
                              return std::max(600, width) / 1.2;
                          }),
                          layoutKey);
    _grid->setColumns(buildColumns());
    _grid->emptyView = [this]() -> QWidget * {
        // The text the list was searched with: the title bar's (through a chip's reload) or the
        // title column's, so the message names what was actually looked for.
        if (!_c->loadedSearchText().isEmpty())
            return new NotFoundWidget(_c->loadedSearchText());
        return new ListEmptyWidget(QStringLiteral("receipt"), S::current().noFactorGroup(), QString());
    };
    // The menu looks the group up by uuid each time it opens, so the pin label matches the current
    // pin state. A row index with no row gives an empty menu.
    _grid->rowMenuItems = [this](int row) {
        QList<AppGridRowMenuItem> items;
        const AppGridRow *r = _grid->row(row);
        if (!r)
            return items;
        const QString uuid = r->userData.toString();
        const FactorGroupListModel *g = _c->groupById(uuid);
        const S &s = S::current();
        items << AppGridRowMenuItem{g && g->isPinned ? s.removePin() : s.pin(), [this, uuid] { _c->togglePin(uuid); }, true,
                                    QStringLiteral("Pin")};
        items << AppGridRowMenuItem{s.edit(), [this, uuid] { _onEdit(uuid); }, true, QStringLiteral("Edit")};
        items << AppGridRowMenuItem{s.textShare(), [this, uuid] { share(uuid); }, true, QStringLiteral("Share")};
        return items;
    };
    // A tap reports the source row, which is turned into the group's uuid before cellClicked runs.
    _grid->onCellTapped = [this](int sourceRow, const QString &field, const QString &part) {
        if (const AppGridRow *r = _grid->row(sourceRow))
            cellClicked(field, r->userData.toString(), part);
    };

    paintViewsBackground();
    follow(_c);
    rebuildRows();
}

void FactorGroupGrid::paintViewsBackground()
{
    // The space under the last row takes the grid's background in both looks.
    const AppGridColors colors = AppGridColors::current();
    // All three views (frozen start, body and frozen end) get the same Base colour, so the empty
    // space below the rows matches across them.
    for (QTableView *view : {_grid->frozenStartView(), _grid->bodyView(), _grid->frozenEndView()}) {
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, colors.background);
        view->setPalette(pal);
    }
}

void FactorGroupGrid::changeEvent(QEvent *event)
{
    // The base handler runs first; only palette and style changes repaint the views' background.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintViewsBackground();
}

QList<AppGridColumnPtr> FactorGroupGrid::buildColumns()
{
    const S &s = S::current();
    // Minimum widths that let the seven columns fit a 1300-pixel window beside the side bar.
    auto col = [](const QString &field, const QString &title, double minWidth) {
        return std::make_shared<AppGridColumn>(field, title, AppGridColumnType::custom, minWidth, minWidth);
    };
    auto number = col(QStringLiteral("number"), s.row(), 90);
    // The header's select-all check shares _allSelected with resetRows, which sets it from the
    // controller.
    number->selectedAll = _allSelected;
    number->onSelectAll = [this](bool v) { _c->selectAll(v); };
    auto title = col(QStringLiteral("title"), s.title(), 150);
    title->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(FactorGroupGridSortType::name, asc); };
    title->searchText = _c->titleSearchText();
    title->onSearchChanged = [this](const QString &text) {
        _c->setTitleSearchText(text);
        // Clearing the search reloads at once and cancels any pending delayed reload; any other
        // text waits for the debounce.
        if (text.isEmpty()) {
            _searchDebounce.stop();
            _c->getFactorGroupGrid();
        } else {
            _searchDebounce.start();
        }
    };
    auto payee = col(QStringLiteral("payee"), s.chequeGridPayee(), 120);
    payee->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(FactorGroupGridSortType::payee, asc); };
    auto count = col(QStringLiteral("count"), s.invoices(), 110);
    count->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(FactorGroupGridSortType::factorCount, asc); };
    count->searchWidget = new KorvelRangeCalculatorField(
        [this](std::optional<double> from, std::optional<double> until) {
            // The calculator field gives doubles, and invoice counts are cut to whole numbers, so
            // 2.7 becomes 2.
            _c->factorCountRange().from = from ? std::optional<qint64>(qint64(*from)) : std::nullopt;
            _c->factorCountRange().to = until ? std::optional<qint64>(qint64(*until)) : std::nullopt;
            // Each filter change syncs the filter state before the grid reloads.
            _c->syncFilterState();
            _c->getFactorGroupGrid();
        },
        s.filter(), s.invoiceCount());
    auto raas = col(QStringLiteral("raas"), s.raas(), 150);
    raas->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(FactorGroupGridSortType::raasDate, asc); };
    // The date filter keeps only the calendar day of each chosen bound and drops the time.
    auto toDay = [](const std::optional<QDateTime> &d) { return d ? std::optional<QDate>(d->date()) : std::nullopt; };
    raas->searchWidget = new AppDateRangePicker(
        {}, {},
        [this, toDay](const std::optional<QDateTime> &from, const std::optional<QDateTime> &until) {
            _c->setRaasDateDays(toDay(from), toDay(until));
            _c->syncFilterState();
            _c->getFactorGroupGrid();
        },
        s.filter());
    auto sum = col(QStringLiteral("sum"), s.gridSumTitle(), 140);
    sum->onAscendingSortChanged = [this](bool asc) { _c->getFactorGroupGrid(FactorGroupGridSortType::priceSum, asc); };
    sum->searchWidget = new KorvelRangeCalculatorField(
        [this](std::optional<double> from, std::optional<double> until) {
            // The sum range keeps the doubles exactly as entered.
            _c->priceSumRange().from = from;
            _c->priceSumRange().to = until;
            _c->syncFilterState();
            _c->getFactorGroupGrid();
        },
        s.filter(), s.gridSumTitle());
    auto actions = col(QStringLiteral("actions"), s.options(), 150);
    // The actions column stays frozen at the end while the other columns scroll.
    actions->frozen = AppGridFrozen::end;
    // Names may be cut; counts, dates, amounts and the row's icons show whole.
    for (const auto &c : {number, count, raas, sum, actions})
        c->fitContent = true;
    return {number, title, payee, count, raas, sum, actions};
}

void FactorGroupGrid::rebuildRows()
{
    // The header shows the order the rows came in.
    static const QHash<FactorGroupGridSortType, QString> fieldOf{
        {FactorGroupGridSortType::name, QStringLiteral("title")},       {FactorGroupGridSortType::payee, QStringLiteral("payee")},
        {FactorGroupGridSortType::factorCount, QStringLiteral("count")}, {FactorGroupGridSortType::raasDate, QStringLiteral("raas")},
        {FactorGroupGridSortType::priceSum, QStringLiteral("sum")}};
    const auto shown = _c->shownSortType();
    // When no sort is shown, the indicator gets an empty field name.
    _grid->setSortIndicator(shown ? fieldOf.value(*shown) : QString(), _c->isShownAscending());
    const auto &groups = _c->factorGroups();
    // The options are read once and captured by reference, so both halves use the same raas
    // settings.
    const FactorRaasOptions options = RaasSettings::factorOptions();
    // A long list's raas in two halves side by side, each thread with one calendar for its rows.
    _raas.clear();
    appendMappedSideBySide<LocalCalendarScope>(_raas, groups, [&options](const FactorGroupListModel &g) {
        return FactorRaasCalculator::fromInvoiceGroup(g, options);
    });
    // _raas is filled before resetRows, so resetRows compares its length against the current group
    // list.
    resetRows();
}

void FactorGroupGrid::resetRows()
{
    const auto &groups = _c->factorGroups();
    // A calculator list whose length differs from the group list means the groups changed since
    // the last rebuild, so the calculators are recomputed first.
    if (_raas.size() != std::size_t(groups.size())) {
        rebuildRows();
        return;
    }
    rowsReset();
    // The currency and the current time are taken once per reset, so every row of one reset shows
    // the same currency and measures distances from the same moment.
    _currency = FactorGroupRow::currencyName();
    _now = QDateTime::currentMSecsSinceEpoch();
    // Rows are built on request for index i. An index past either list gives an empty row instead
    // of reading out of range.
    _grid->setRowSource(int(groups.size()), [this](int i) {
        const auto &list = _c->factorGroups();
        if (i >= int(list.size()) || std::size_t(i) >= _raas.size())
            return AppGridRow();
        const FactorGroupListModel &g = list[i];
        // The distance flag is kept per uuid, so it follows the group when the row order changes.
        return FactorGroupRow::generateRow(g, i, _showDistance.contains(g.factorGroupId), _currency, _raas[std::size_t(i)],
                                           _now);
    });
    _allSelected->setValue(_c->isAllSelected());
}

void FactorGroupGrid::cellClicked(const QString &field, const QString &uuid, const QString &part)
{
    // An unknown uuid, such as a group removed since the row was drawn, does nothing.
    const FactorGroupListModel *group = _c->groupById(uuid);
    if (!group)
        return;
    // A tap on the media or description part opens its quick view and stops here; the field
    // handling below runs only for other parts.
    if (GroupRowCells::openQuickView(this, part, group->media, S::current().factorGroupRow_descriptionTitle(),
                                     group->description))
        return;
    if (field == QLatin1String("number")) {
        const FactorGroupListModel *g = _c->groupById(uuid);
        _c->setSelected(uuid, !g->isSelected);
        return;
    }
    if (field == QLatin1String("raas")) {
        // A raas tap switches this group between date and distance text, and the rows are then
        // rebuilt from the calculators already computed.
        if (_showDistance.contains(uuid))
            _showDistance.remove(uuid);
        else
            _showDistance.insert(uuid);
        resetRows();
        return;
    }
    if (field == QLatin1String("sum")) {
        const FactorGroupListModel *g = _c->groupById(uuid);
        // The total is summed from the invoice prices with exactSumOf, not taken from the
        // calculator, and copied in the amountText format.
        const double total = exact::exactSumOf(g->invoices, [](const InvoiceDetailsModel &r) { return r.price; });
        QApplication::clipboard()->setText(FactorGroupRow::amountText(total));
        KorvelToast::showSuccessToast(this, S::current().valueCoppied());
        return;
    }
    if (field == QLatin1String("actions")) {
        // The icons act; the space between them does nothing.
        if (part == GroupRowCells::menu)
            openRowMenu(uuid, QCursor::pos());
        else if (part == GroupRowCells::edit)
            _onEdit(uuid);
        else if (part == GroupRowCells::print)
            _onPrint(uuid);
        else if (part == GroupRowCells::remove)
            _onDelete(uuid);
        return;
    }
    // A tap on any other column opens the group through onTap.
    _onTap(uuid);
}

QMenu *FactorGroupGrid::openRowMenu(const QString &uuid, const QPoint &globalPos)
{
    const FactorGroupListModel *g = _c->groupById(uuid);
    if (!g)
        return nullptr;
    const S &s = S::current();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("factorGroupRowMenu"));
    // The menu deletes itself when closed; the returned pointer is only valid while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu copies the grid's layout direction, so a right-to-left grid gets a right-to-left
    // menu.
    menu->setLayoutDirection(layoutDirection());
    menu->addAction(GroupRowCells::menuIcon(QStringLiteral("Pin")),
                    g->isPinned ? s.factorGroupRow_removePin() : s.factorGroupRow_pin(), this, [this, uuid] { _c->togglePin(uuid); });
    menu->addAction(GroupRowCells::menuIcon(QStringLiteral("Copy")), s.factorGroupRow_copy(), this,
                    [this, uuid] { _c->copyGroup(uuid); });
    menu->addAction(GroupRowCells::menuIcon(QStringLiteral("Share")), s.factorGroupRow_shareText(), this,
                    [this, uuid] { share(uuid); });
    // popup shows the menu at the given position without blocking.
    menu->popup(globalPos);
    return menu;
}

void FactorGroupGrid::share(const QString &uuid)
{
    // The share uses a calculator built fresh from the current settings, not the one cached in
    // _raas.
    if (const FactorGroupListModel *g = _c->groupById(uuid))
        TextShareHandler::factorTextShare(this, *g, FactorRaasCalculator::fromInvoiceGroup(*g, RaasSettings::factorOptions()));
}

} // namespace korvel
