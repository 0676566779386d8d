/*
 * Lists invoice groups together with their invoice rows for the list view, the grid view, the
 * single-id lookup and a computed JSON column. FactorGroupTraits tells the shared group loader
 * which tables, parent column and model fields to use. Each query builds a GroupCondition from the
 * search text, an optional colour filter and an optional SQL order, then loads the matching
 * groups. It then sorts in memory by keys the statement cannot order, and drops groups outside the
 * count, raas-date and price-sum ranges. Raas dates and price sums are filled only when a sort or
 * a bounded range needs them.
 */
#include "database/dao/invoice_group_dao.h"

#include "utils/year_offsets.h"
#include "calculators/factor_raas_calculator.h"
#include "database/dao/created_by_stamp.h"
#include "database/dao/group_loader.h"
#include "database/dao/group_rows.h"
#include "database/dao/invoice_dao.h"

namespace korvel {

namespace {

using namespace group_query;

// details() and id() give the shared code the model's invoice list and its group uuid.
struct FactorGroupTraits {
    using GroupTable = InvoiceGroupsEntityTable;
    using DetailTable = InvoiceDetailsEntityTable;
    using Model = FactorGroupListModel;
    static constexpr const char *parentColumn = "invoice_group_id";
    static constexpr const char *logName = "invoice group";

    // Strings are moved out of the record, leaving r spent, while the scalar fields are copied.
    static Model build(InvoiceGroupsModel &&r, std::optional<MediaModel> &&media)
    {
        Model m;
        m.factorGroupId = std::move(r.uuid);
        m.createdAt = r.createdAt;
        m.name = std::move(r.name);
        m.payee = std::move(r.payee);
        m.discardWeight = r.discardWeight;
        m.description = std::move(r.description);
        m.order = r.order;
        m.colorId = r.colorId;
        m.colorLabel = std::move(r.colorLabel);
        m.media = std::move(media);
        m.importedFrom = r.importedFrom;
        return m;
    }
    static QList<InvoiceDetailsModel> &details(Model &m) { return m.invoices; }
    static const QList<InvoiceDetailsModel> &details(const Model &m) { return m.invoices; }
    static const QString &id(const Model &m) { return m.factorGroupId; }
};

using Loaded = LoadedGroup<FactorGroupListModel>;

// Raas dates are not filled up front; the fill step is handed to sortInMemory as a callback
// instead.
void sortGroups(std::vector<Loaded> &groups, MemoryKey key, bool ascending, const InvoiceGroupDao::RaasDateOf &raasDateOf)
{
    sortInMemory<FactorGroupTraits>(groups, key, ascending,
                                    [&raasDateOf](std::vector<Loaded> &g) { fillRaasDates(g, raasDateOf); });
}

// Keeps the groups within the three ranges (each absent or open range passes every group).
void filterByRanges(std::vector<Loaded> &groups, const std::optional<RangeModel<qint64>> &countRange,
                    const std::optional<RangeModel<QDateTime>> &raasDateRange,
                    const std::optional<RangeModel<double>> &priceSumRange, const InvoiceGroupDao::RaasDateOf &raasDateOf)
{
    const auto raasRange = toMsRange(raasDateRange);
    // Dates and sums are computed only when their range has a bound, so an unbounded range skips
    // that work.
    if (isBounded(raasRange))
        fillRaasDates(groups, raasDateOf);
    if (isBounded(priceSumRange))
        fillPriceSums<FactorGroupTraits>(groups);
    // A group whose raas date stays empty is tested as 0 ms, so a range whose lower bound lies
    // after the epoch drops it.
    std::erase_if(groups, [&](const Loaded &g) {
        return !(passes(countRange, g.count) && passes(raasRange, g.raasDate.value_or(0)) &&
                 passes(priceSumRange, g.priceSum.value_or(0)));
    });
}

} // namespace

std::vector<FactorGroupListModel> InvoiceGroupDao::getFactorGroupsWithFactors(const std::optional<QString> &searchText,
                                                                              std::optional<FactorGroupSortType> sortType,
                                                                              bool ascending,
                                                                              const FactorGroupListFilters &filters)
{
    // Searches name, payee, description and colour label, plus the descriptions of the group's
    // live InvoiceDetails rows.
    GroupCondition condition =
        searchCondition(likePattern(searchText),
                        {QStringLiteral("name"), QStringLiteral("payee"), QStringLiteral("description"),
                         QStringLiteral("color_label")},
                        "InvoiceDetails", FactorGroupTraits::parentColumn);
    // An absent or empty colour list filters nothing; otherwise each distinct name binds one
    // placeholder of the IN list.
    if (filters.colors && !filters.colors->isEmpty()) {
        const QStringList names = colorNames(*filters.colors);
        condition.where += QStringLiteral(" AND \"g\".\"color_id\" IN (%1)").arg(placeholders(names.size()));
        for (const QString &name : names)
            condition.args.push_back(name);
    }
    // Creation date is the only order the statement applies; the other keys are sorted after
    // loading.
    if (sortType == FactorGroupSortType::createdDate)
        condition.orderBy = orderBy("created_at", ascending);

    // Unreadable groups are skipped and logged here, whereas the by-id lookup fails on them.
    std::vector<Loaded> groups = loadGroups<FactorGroupTraits>(*_db, condition, Unreadable::skipAndLog);

    if (sortType) {
        switch (*sortType) {
        case FactorGroupSortType::priceSum: sortGroups(groups, MemoryKey::priceSum, ascending, raasDateOf); break;
        case FactorGroupSortType::name: sortGroups(groups, MemoryKey::name, ascending, raasDateOf); break;
        case FactorGroupSortType::payee: sortGroups(groups, MemoryKey::payee, ascending, raasDateOf); break;
        // Already ordered by the statement.
        case FactorGroupSortType::createdDate: break;
        }
    }

    // Range filtering runs only when a count range is given; a raas-date or price-sum range on its
    // own filters nothing.
    if (filters.factorCountRange)
        filterByRanges(groups, filters.factorCountRange, filters.raasDateRange, filters.priceSumRange, raasDateOf);
    return modelsOf<FactorGroupListModel>(groups);
}

void InvoiceGroupDao::eachFactorGroupWithFactors(const std::function<bool(FactorGroupListModel &&)> &take)
{
    // Hands every live group to take as it is loaded, without collecting a list; take's bool
    // result is returned to loadGroups for each group.
    loadGroups<FactorGroupTraits>(*_db, GroupCondition{liveGroupsOnly(), {}, {}}, Unreadable::skipAndLog,
                                  [&](Loaded &&group) { return take(std::move(group.model)); });
}

std::vector<FactorGroupListModel> InvoiceGroupDao::getFactorGroupsGridWithFactors(
    const RangeModel<qint64> &factorCountRange, bool ascending, const RangeModel<double> &priceSumRange,
    const RangeModel<QDateTime> &raasDateRange, std::optional<FactorGroupGridSortType> sortType, const QString &searchText)
{
    // The grid search leaves out the description and detail rows, matching only name, payee and
    // colour label.
    GroupCondition condition = searchCondition(
        likePattern(searchText), {QStringLiteral("name"), QStringLiteral("payee"), QStringLiteral("color_label")});
    if (sortType == FactorGroupGridSortType::createdDate)
        condition.orderBy = orderBy("created_at", ascending);

    std::vector<Loaded> groups = loadGroups<FactorGroupTraits>(*_db, condition, Unreadable::skipAndLog);

    if (sortType) {
        switch (*sortType) {
        case FactorGroupGridSortType::priceSum: sortGroups(groups, MemoryKey::priceSum, ascending, raasDateOf); break;
        case FactorGroupGridSortType::name: sortGroups(groups, MemoryKey::name, ascending, raasDateOf); break;
        case FactorGroupGridSortType::payee: sortGroups(groups, MemoryKey::payee, ascending, raasDateOf); break;
        case FactorGroupGridSortType::factorCount: sortGroups(groups, MemoryKey::count, ascending, raasDateOf); break;
        case FactorGroupGridSortType::raasDate: sortGroups(groups, MemoryKey::raasDate, ascending, raasDateOf); break;
        case FactorGroupGridSortType::createdDate: break;
        }
    }

    // Unlike the list, the grid always applies the three ranges; open ranges keep every group.
    filterByRanges(groups, factorCountRange, raasDateRange, priceSumRange, raasDateOf);
    return modelsOf<FactorGroupListModel>(groups);
}

FactorGroupListModel InvoiceGroupDao::getFactorGroupsWithFactorsById(const QString &uuid)
{
    // Only a group stored with is_deleted = 0 is found, so a NULL flag counts as not live here.
    GroupCondition condition{QStringLiteral("\"g\".\"uuid\" = ? AND \"g\".\"is_deleted\" = ?"), {uuid, qint64(0)}, {}};
    // An unreadable record raises an error instead of looking like a missing group.
    std::vector<Loaded> groups = loadGroups<FactorGroupTraits>(*_db, condition, Unreadable::fail);
    if (groups.empty())
        throw DatabaseStateError("No element");
    return std::move(groups.front().model);
}

void InvoiceGroupDao::computedComlumnRaasInvoice(std::vector<OrderedJson> &rows, const FactorRaasOptions &options,
                                                 std::shared_ptr<AppDatabase> db)
{
    static const std::string column = "_raasInvoice";
    // Only the first row is checked: when it is not an object holding the column, no row is
    // touched.
    if (rows.empty() || !rows.front().is_object() || !rows.front().contains(column))
        return;
    // A null db falls back to the application database.
    const std::shared_ptr<AppDatabase> source = db ? std::move(db) : AppDatabase::appDB();
    // Every live group the rows name in one load (a deleted one is not found, as by its id); a
    // group that cannot be read, or a load that fails as a whole, leaves its rows null.
    QHash<QString, FactorGroupListModel> groups;
    try {
        groups = loadGroupsByIds<FactorGroupTraits>(*source, uuidsInColumn(rows, column),
                                                    QStringLiteral("\"g\".\"is_deleted\" = ?"), {qint64(0)});
    } catch (const std::exception &) {
    }
    const LocalCalendarScope calendar; // one calendar for all the groups
    QHash<QString, OrderedJson> figures; // a group named by several rows is computed once
    for (OrderedJson &row : rows) {
        if (!row.is_object() || !row.contains(column))
            continue;
        OrderedJson &cell = row[column];
        try {
            // A non-string cell, such as a number or an object, is set to null without any lookup.
            if (!cell.is_string()) {
                cell = nullptr;
                continue;
            }
            const QString uuid = QString::fromStdString(cell.get<std::string>());
            // A uuid already computed reuses its stored result, including a null one.
            if (const auto known = figures.constFind(uuid); known != figures.cend()) {
                cell = *known;
                continue;
            }
            OrderedJson values = nullptr;
            if (const auto found = groups.constFind(uuid); found != groups.cend()) {
                const FactorRaasCalculator calc = FactorRaasCalculator::fromInvoiceGroup(*found, options);
                // invalidNumber leaves the cell null; any other availability fills the four
                // figures.
                if (calc.availability() != RaasAvailability::invalidNumber) {
                    values = OrderedJson::object();
                    values["dayCount"] = calc.dayCount();
                    values["headDate"] = calc.headDate();
                    values["averageDate"] = calc.averageDate();
                    values["priceSum"] = calc.priceSum();
                }
            }
            // The result is cached before being moved into the cell, so later rows naming the same
            // uuid get a copy.
            figures.insert(uuid, values);
            cell = std::move(values);
        } catch (const std::exception &) {
            // A failure on one row nulls only that cell; the loop carries on with the remaining
            // rows.
            cell = nullptr;
        }
    }
}

} // namespace korvel
