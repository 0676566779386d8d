/*
 * Shows cheque groups in an AppGrid. ChequeGridLayoutStore keeps the column order and widths in
 * KorvelGlobal; on load it cleans the stored JSON so each of the nine fields appears once with a
 * width in range. ChequeGroupGrid builds the columns with sort, title-search and range-filter
 * widgets. The filters write into the controller's range fields and reload through it. Rows are
 * produced on demand from a row source. rebuildRows first computes one raas calculator per group,
 * and resetRows redoes that whenever the group count no longer matches. Cell taps are routed by
 * field and by the tapped part.
 */
#include "cheque_group/cheque_group_list/view/cheque_group_grid.h"

#include "utils/side_thread.h"
#include "utils/year_offsets.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/app_date_range_picker.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "generated/l10n.h"
#include "global/raas_settings.h"
#include "global/korvel_global.h"
#include "preferences/korveltems.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace korvel {

namespace {

// Passed to setLayoutStore; the store itself ignores the key arguments it receives.
const QString kStoreKey = QStringLiteral("chequeColumnsOrder");

// The number and actions columns have no entry here, so they get no sort callback and never carry
// the sort indicator.
std::optional<GridChequeGroupSortType> sortOf(const QString &field)
{
    static const QHash<QString, GridChequeGroupSortType> map{
        {QStringLiteral("title"), GridChequeGroupSortType::name},       {QStringLiteral("payee"), GridChequeGroupSortType::payee},
        {QStringLiteral("offset"), GridChequeGroupSortType::offset},    {QStringLiteral("count"), GridChequeGroupSortType::chequeCount},
        {QStringLiteral("interest"), GridChequeGroupSortType::interest}, {QStringLiteral("raas"), GridChequeGroupSortType::raasDate},
        {QStringLiteral("sum"), GridChequeGroupSortType::priceSum}};
    const auto it = map.find(field);
    return it == map.end() ? std::nullopt : std::optional<GridChequeGroupSortType>(*it);
}

// A picked lower bound widens to the start of its day, and an upper bound to 23:59 on its day. A
// missing value gives an invalid QDateTime.
QDateTime lowerBound(const std::optional<QDateTime> &d)
{
    return d ? d->date().startOfDay() : QDateTime();
}

QDateTime upperBound(const std::optional<QDateTime> &d)
{
    return d ? QDateTime(d->date(), QTime(23, 59)) : QDateTime();
}

} // namespace

// ---------------------------------------------------------------- layout store

const QStringList &ChequeGridLayoutStore::fields()
{
    // This is the default column order and the full set of fields that sanitize accepts.
    static const QStringList f{"number", "title", "payee", "offset", "count", "interest", "raas", "sum", "actions"};
    return f;
}

double ChequeGridLayoutStore::minWidth(const QString &field)
{
    // Low enough that all nine columns fit a 1300-pixel window beside the side bar: the raas and
    // the total must be in view without a sideways scroll. The grid widens a column beyond this
    // to show its header title and, for dates, counts and amounts, its cells whole.
    static const QHash<QString, double> m{{"number", 70}, {"title", 105},  {"payee", 90}, {"offset", 110}, {"count", 80},
                                          {"interest", 80}, {"raas", 150}, {"sum", 110},   {"actions", 90}};
    // A field not listed here gets 100.
    return m.value(field, 100);
}

// Bisects for the largest layout width w at which the default columns, each at max(minimum, its
// percentage of w), still fit in the available width. For available below 885, the sum of the
// minimums, the result is 0. Otherwise 40 halvings of [0, 2·available] converge on the answer.
// With fractions summing to 1.46 and no minimum binding, 1000 pixels gives about 685.
double ChequeGridLayoutStore::fittingWindowWidth(double available)
{
    const nlohmann::ordered_json atHundred = Korveltems::chequeGridDefaultOrders(100.0);
    const auto total = [&](double w) {
        double sum = 0;
        for (const auto &[field, column] : atHundred.items())
            sum += std::max(minWidth(QString::fromStdString(field)), column["width"].get<double>() / 100.0 * w);
        return sum;
    };
    double lo = 0, hi = available * 2;
    if (total(lo) >= available)
        return lo; // every column at its minimum already fills the grid
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (total(mid) > available ? hi : lo) = mid;
    }
    return lo;
}

// Rebuilds the stored layout into a fixed shape: stored columns in position order, then any
// missing fields, with positions renumbered and frozen states reset.
AppGridColumnLayout ChequeGridLayoutStore::sanitize(const QString &stored, double windowWidth)
{
    const auto defaults = AppGridColumnLayout::fromJson(
        QString::fromStdString(Korveltems::chequeGridDefaultOrders(windowWidth).dump()));
    auto defaultWidth = [&](const QString &field) {
        const AppGridColumnState *d = defaults ? defaults->find(field) : nullptr;
        return std::max(d ? d->width : minWidth(field), minWidth(field));
    };
    AppGridColumnLayout out;
    QSet<QString> seen;
    if (const auto parsed = AppGridColumnLayout::fromJson(stored)) {
        QList<AppGridColumnState> cols = parsed->columns;
        // A stable sort keeps the stored order among columns that share a position.
        std::stable_sort(cols.begin(), cols.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
        for (AppGridColumnState c : cols) {
            // Unknown fields are dropped, and for a repeated field only its first occurrence is
            // kept.
            if (!fields().contains(c.field) || seen.contains(c.field))
                continue;
            seen.insert(c.field);
            // The negated test also catches a NaN width, which fails both comparisons and falls
            // back to the default width.
            if (!(c.width >= minWidth(c.field) && c.width <= maxWidth))
                c.width = defaultWidth(c.field);
            out.columns.append(c);
        }
    }
    // Fields absent from the stored layout are appended in fields() order at their default width.
    for (const QString &f : fields())
        if (!seen.contains(f)) {
            AppGridColumnState c;
            c.field = f;
            c.width = defaultWidth(f);
            out.columns.append(c);
        }
    // Positions become 0..n-1. Actions is frozen at the end, number and title keep their stored
    // frozen state, and every other column is unfrozen.
    for (int i = 0; i < out.columns.size(); ++i) {
        AppGridColumnState &c = out.columns[i];
        c.position = i;
        c.hidden = false; // a stored hidden flag is not applied: a column can never get lost
        if (c.field == QLatin1String("actions"))
            c.frozen = AppGridFrozen::end;
        else if (c.field != QLatin1String("number") && c.field != QLatin1String("title"))
            c.frozen = AppGridFrozen::none;
    }
    return out;
}

// Uses 1280 when no width callback was given. The cleaned layout is written back when it differs,
// so later loads read the normalised form.
std::optional<QString> ChequeGridLayoutStore::load(const QString &) const
{
    const double w = _windowWidth ? _windowWidth() : 1280;
    const QString stored = KorvelGlobal::chequeColumnsOrder(w);
    const AppGridColumnLayout layout = sanitize(stored, w);
    const QString json = layout.toJson();
    if (json != stored)
        KorvelGlobal::setChequeColumnsOrder(json);
    return json;
}

void ChequeGridLayoutStore::save(const QString &, const QString &json) { KorvelGlobal::setChequeColumnsOrder(json); }

// ---------------------------------------------------------------- grid

ChequeGroupGrid::ChequeGroupGrid(ChequeGroupListController *controller, ChequeGroupRowActions actions, QWidget *parent)
    : GroupListGridBase(parent), _controller(controller), _actions(std::move(actions))
{
    setObjectName(QStringLiteral("chequeGroupGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _grid = new AppGrid(this);
    layout->addWidget(_grid);

    // Each keystroke restarts the timer, so a typed title search is applied only after
    // titleSearchDelayMs of quiet.
    _searchDebounce.setSingleShot(true);
    _searchDebounce.setInterval(titleSearchDelayMs);
    connect(&_searchDebounce, &QTimer::timeout, this, [this] {
        _controller->gridTitleSearchText = _pendingSearch;
        _controller->getChequeGroupGrid(GridChequeGroupSortType::name);
    });

    // The default widths are fractions of a width that add up to 1.46 of it, each at least its
    // column's minimum: the width they are made for is the one at which they fill the grid (the
    // window less the side bar), so the raas and total columns are in view.
    _grid->setLayoutStore(std::make_shared<ChequeGridLayoutStore>([this] {
        const QWidget *w = window();
        const int width = w && w->width() > 0 ? w->width() - 300 : 980;
        return ChequeGridLayoutStore::fittingWindowWidth(std::max(600, width));
    }), kStoreKey);
    _grid->emptyView = [this]() -> QWidget * {
        // The text the list was searched with: the title bar's (through a chip's reload) or the
        // title column's, so the message names what was actually looked for.
        if (!_controller->loadedSearchText().isEmpty())
            return new NotFoundWidget(_controller->loadedSearchText());
        return new ListEmptyWidget(QStringLiteral("card-edit"), S::current().noChequeGroupFound(), QString());
    };
    // Returns no items when the row's group can no longer be found.
    _grid->rowMenuItems = [this](int row) {
        QList<AppGridRowMenuItem> items;
        const QString uuid = uuidAt(row);
        const auto *g = _controller->groupById(uuid);
        if (!g)
            return items;
        const S &s = S::current();
        items.append({g->isPinned ? s.chequeGridUnpin() : s.chequeGridPin(), [this, uuid] { _controller->togglePin(uuid); },
                      true, QStringLiteral("Pin")});
        items.append({s.chequeGridEdit(), [this, uuid] { if (_actions.edit) _actions.edit(uuid); }, true, QStringLiteral("Edit")});
        items.append({s.chequeGridShareAsText(), [this, uuid] { if (_actions.share) _actions.share(uuid); }, true,
                      QStringLiteral("Share")});
        return items;
    };
    buildColumns();
    _grid->onCellTapped = [this](int sourceRow, const QString &field, const QString &part) {
        tapCell(uuidAt(sourceRow), field, part);
    };
    for (QTableView *v : {_grid->frozenStartView(), _grid->bodyView(), _grid->frozenEndView()}) {
        // Below the last row the grid's own background shows, in either look.
        v->viewport()->setAutoFillBackground(false);
    }

    follow(controller);
    rebuildRows();
}

void ChequeGroupGrid::buildColumns()
{
    const S &s = S::current();
    // The count filter's title is the chequeCount text without its colon.
    const QString countTitle = s.chequeCount().remove(QLatin1Char(':')).trimmed();
    struct Def {
        QString field, title;
    };
    const QList<Def> defs{{"number", s.chequeGridRow()},   {"title", s.chequeGridTitle()},   {"payee", s.chequeGridPayee()},
                          {"offset", s.chequeGridOffset()}, {"count", s.cheques()},          {"interest", s.interest()},
                          {"raas", s.raas()},               {"sum", s.gridSumTitle()},       {"actions", s.options()}};
    QList<AppGridColumnPtr> columns;
    _fields.clear();
    for (const Def &d : defs) {
        // Both widths start at the field's minimum; the layout store supplies the real ones.
        auto c = std::make_shared<AppGridColumn>(d.field, d.title, AppGridColumnType::text,
                                                 ChequeGridLayoutStore::minWidth(d.field), ChequeGridLayoutStore::minWidth(d.field));
        const QString field = d.field;
        // Names may be cut; dates, counts, amounts and the row's icons show whole.
        c->fitContent = field != QLatin1String("title") && field != QLatin1String("payee");
        if (const auto sort = sortOf(field)) {
            const GridChequeGroupSortType type = *sort;
            // Clicking a sortable header reloads through the controller with that sort type and
            // direction.
            c->onAscendingSortChanged = [this, type](bool ascending) { _controller->getChequeGroupGrid(type, ascending); };
        }
        if (field == QLatin1String("number")) {
            // The same select-all value is refreshed by resetRows from the controller.
            c->selectedAll = _selectAll;
            c->onSelectAll = [this](bool selected) { _controller->selectAll(selected); };
        } else if (field == QLatin1String("title")) {
            c->searchText = _controller->gridTitleSearchText;
            c->onSearchChanged = [this](const QString &text) { setTitleSearch(text); };
        } else if (field == QLatin1String("offset") || field == QLatin1String("raas")) {
            const bool offset = field == QLatin1String("offset");
            // Offset and raas share this picker. Picked bounds widen to whole days and go into
            // offsetDateRange or raasDateRange, and a bound not picked stays unset.
            c->searchWidget = new AppDateRangePicker(
                {}, {},
                [this, offset](const std::optional<QDateTime> &from, const std::optional<QDateTime> &until) {
                    RangeModel<QDateTime> r;
                    if (from)
                        r.from = lowerBound(from);
                    if (until)
                        r.to = upperBound(until);
                    (offset ? _controller->offsetDateRange : _controller->raasDateRange) = r;
                    reloadWithRange();
                },
                s.chequeGridFilter());
        } else if (field == QLatin1String("count")) {
            c->searchWidget = new KorvelRangeCalculatorField(
                [this](std::optional<double> from, std::optional<double> until) {
                    RangeModel<qint64> r;
                    // The cast truncates toward zero, so a count bound of 2.7 becomes 2.
                    if (from)
                        r.from = qint64(*from);
                    if (until)
                        r.to = qint64(*until);
                    _controller->chequeCountRange = r;
                    reloadWithRange();
                },
                s.chequeGridFilter(), countTitle, false);
        } else if (field == QLatin1String("interest") || field == QLatin1String("sum")) {
            const bool interest = field == QLatin1String("interest");
            c->searchWidget = new KorvelRangeCalculatorField(
                [this, interest](std::optional<double> from, std::optional<double> until) {
                    // Interest and sum bounds stay as doubles; only the interest field passes true
                    // as the last argument.
                    RangeModel<double> r{from, until};
                    (interest ? _controller->interestRange : _controller->priceSumRange) = r;
                    reloadWithRange();
                },
                s.chequeGridFilter(), interest ? s.interest() : s.gridSumTitle(), interest);
        } else if (field == QLatin1String("actions")) {
            // The actions column stays frozen at the end and cannot be hidden.
            c->frozen = AppGridFrozen::end;
            c->enableHide = false;
        }
        _fields << field;
        columns << c;
    }
    _grid->setColumns(columns);
}

// An empty search is applied at once and cancels any pending one; non-empty text waits for the
// debounce.
void ChequeGroupGrid::setTitleSearch(const QString &text)
{
    _pendingSearch = text;
    if (text.isEmpty()) {
        _searchDebounce.stop();
        _controller->gridTitleSearchText.clear();
        _controller->getChequeGroupGrid(GridChequeGroupSortType::name);
        return;
    }
    _searchDebounce.start();
}

void ChequeGroupGrid::reloadWithRange()
{
    // The grid reloads first, then the filter state is synced.
    _controller->getChequeGroupGrid();
    _controller->syncFilterState();
}

void ChequeGroupGrid::rebuildRows()
{
    // Every group's raas in one pass (a long list's in two halves side by side, each thread with
    // one calendar for its rows); the cells themselves are made only for the rows in sight.
    const auto &groups = _controller->chequeGroups();
    const RoundType round = RaasSettings::chequeRoundType();
    _raas.clear();
    appendMappedSideBySide<LocalCalendarScope>(_raas, groups,
                                               [round](const ChequeGroupListModel &g) { return ChequeRaasCalculator(g, round); });
    // The header shows the order the rows came in.
    QString sorted;
    // The indicator goes to the field whose sort type matches the shown sort; with none, it is
    // cleared.
    if (const auto shown = _controller->shownSortType())
        for (const QString &f : std::as_const(_fields))
            if (sortOf(f) == shown)
                sorted = f;
    _grid->setSortIndicator(sorted, _controller->isShownAscending());
    resetRows();
}

void ChequeGroupGrid::resetRows()
{
    const auto &groups = _controller->chequeGroups();
    // Stale calculators, where the counts differ, are recomputed by rebuildRows, which calls back
    // here once the sizes match.
    if (_raas.size() != groups.size()) {
        rebuildRows();
        return;
    }
    rowsReset();
    // Today is fixed once per reset, so every row measures days from the same date.
    _today = QDate::currentDate();
    _grid->setRowSource(int(groups.size()), [this](int i) {
        const auto &list = _controller->chequeGroups();
        // The list can change between a reset and a row fetch; an out-of-range index yields an
        // empty row.
        if (std::size_t(i) >= list.size() || std::size_t(i) >= _raas.size())
            return AppGridRow();
        const ChequeGroupListModel &g = list[std::size_t(i)];
        return ChequeGroupRow::generateRow(g, i, _today, _raasAsDays.contains(g.chequeGroupId), _raas[std::size_t(i)]);
    });
    _selectAll->setValue(_controller->isAllSelected());
}

QString ChequeGroupGrid::uuidAt(int sourceRow) const
{
    const AppGridRow *r = _grid->row(sourceRow);
    // A row's userData holds the group's uuid; a missing row gives an empty string.
    return r ? r->userData.toString() : QString();
}

void ChequeGroupGrid::tapCell(const QString &uuid, const QString &field, const QString &part)
{
    const auto *g = _controller->groupById(uuid);
    if (!g)
        return;
    // A tap on the media or description preview opens the quick view and takes precedence over the
    // column's own action.
    if (GroupRowCells::openQuickView(this, part, g->media, S::current().description(), g->description)) {
        return;
    } else if (field == QLatin1String("number")) {
        _controller->setSelected(uuid, !g->isSelected);
    } else if (field == QLatin1String("raas")) {
        // QSet::remove returns true when the uuid was present, so this toggles the raas cell
        // between date and days.
        if (!_raasAsDays.remove(uuid))
            _raasAsDays.insert(uuid);
        resetRows();
    } else if (field == QLatin1String("sum")) {
        // Copies the group's sum text and confirms it with a toast.
        QGuiApplication::clipboard()->setText(ChequeGroupRow::sumText(*g));
        KorvelToast::showSuccessToast(this, S::current().valueCoppied());
    } else if (field == QLatin1String("actions")) {
        // The icons act; the space between them does nothing.
        if (part == GroupRowCells::menu)
            openActionMenu(uuid, QCursor::pos());
        else if (part == GroupRowCells::edit && _actions.edit)
            _actions.edit(uuid);
        else if (part == GroupRowCells::print && _actions.print)
            _actions.print(uuid);
        else if (part == GroupRowCells::remove && _actions.remove)
            _actions.remove(uuid);
    } else if (_controller->isSelectionMode()) {
        // For any other column, selection mode toggles the row; outside it, the tap opens the
        // details.
        _controller->toggleSelected(uuid);
    } else if (_actions.details) {
        _actions.details(uuid);
    }
}

QMenu *ChequeGroupGrid::openActionMenu(const QString &uuid, const QPoint &globalPos)
{
    const auto *g = _controller->groupById(uuid);
    if (!g)
        return nullptr;
    const S &s = S::current();
    // The previous action menu is deleted later, so only one stays open. The new menu deletes
    // itself when it closes.
    if (_actionMenu)
        _actionMenu->deleteLater();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chequeGroupActionMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    auto add = [&](const QString &name, const QString &icon, const QString &text, std::function<void()> fn) {
        QAction *a = menu->addAction(GroupRowCells::menuIcon(icon), text);
        a->setObjectName(name);
        // The callback is moved into the connection, so it lives as long as the action does.
        connect(a, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
    };
    add(QStringLiteral("pin"), QStringLiteral("Pin"), g->isPinned ? s.unpinTitle() : s.pinTitle(),
        [this, uuid] { _controller->togglePin(uuid); });
    add(QStringLiteral("copy"), QStringLiteral("Copy"), s.copyTitle(), [this, uuid] { _controller->copyGroup(uuid); });
    add(QStringLiteral("share"), QStringLiteral("Share"), s.shareTextTitle(), [this, uuid] { if (_actions.share) _actions.share(uuid); });
    _actionMenu = menu;
    // popup does not block; the menu is returned so the caller can reach it.
    menu->popup(globalPos);
    return menu;
}

} // namespace korvel
