/*
 * Loads cheque groups with their cheques for lists, grids, single lookups and a computed report
 * column. ChequeGroupTraits tells the shared group loader which tables, parent column and model to
 * use, and how to build a ChequeGroupListModel from a group row and its media. Each list query
 * builds a GroupCondition from the search text, filters and any SQL ordering, then loads the
 * groups. It then sorts in memory by the remaining keys and fills raas dates and price sums only
 * when a range needs them. Last, it drops the groups outside the ranges.
 */
#include "database/dao/check_group_dao.h"

#include "utils/year_offsets.h"
#include "calculators/cheque_raas_calculator.h"
#include "database/dao/check_dao.h"
#include "database/dao/created_by_stamp.h"
#include "database/dao/group_loader.h"
#include "database/dao/group_rows.h"

namespace korvel {

namespace {

using namespace group_query;

struct ChequeGroupTraits {
    using GroupTable = CheckGroupsEntityTable;
    using DetailTable = CheckDetailsEntityTable;
    using Model = ChequeGroupListModel;
    static constexpr const char *parentColumn = "check_group_id";
    static constexpr const char *logName = "cheque group";

    // The group row's strings are moved out, so the row is spent afterwards. details and id give
    // the loader the model's cheque list and group uuid.
    static Model build(CheckGroupsModel &&r, std::optional<MediaModel> &&media)
    {
        Model m;
        m.chequeGroupId = std::move(r.uuid);
        m.name = std::move(r.name);
        m.payee = std::move(r.payee);
        m.offsetDate = r.offsetDate;
        m.createdAt = r.createdAt;
        m.isAdvanced = r.isAdvanced;
        m.interestPercent = r.interestPercent;
        m.description = std::move(r.description);
        m.order = r.order;
        m.colorId = r.colorId;
        m.colorLabel = std::move(r.colorLabel);
        m.media = std::move(media);
        m.importedFrom = r.importedFrom;
        m.createdBy = std::move(r.createdBy);
        return m;
    }
    static QList<CheckDetailsModel> &details(Model &m) { return m.cheques; }
    static const QString &id(const Model &m) { return m.chequeGroupId; }
};

using Loaded = LoadedGroup<ChequeGroupListModel>;

// Hands sortInMemory a step that fills raas dates through raasDateOf, for keys that need them.
void sortGroups(std::vector<Loaded> &groups, MemoryKey key, bool ascending, const CheckGroupDao::RaasDateOf &raasDateOf)
{
    sortInMemory<ChequeGroupTraits>(groups, key, ascending,
                                    [&raasDateOf](std::vector<Loaded> &g) { fillRaasDates(g, raasDateOf); });
}

} // namespace

std::vector<ChequeGroupListModel> CheckGroupDao::getCheckGroupsWithChecks(const std::optional<QString> &searchText,
                                                                          std::optional<ChequeGroupSortType> sortType,
                                                                          bool ascending,
                                                                          const ChequeGroupListFilters &filters)
{
    // The search pattern covers these four group columns, and the CheckDetails table and its
    // check_group_id link are passed to searchCondition as well.
    GroupCondition condition =
        searchCondition(likePattern(searchText),
                        {QStringLiteral("name"), QStringLiteral("payee"), QStringLiteral("description"),
                         QStringLiteral("color_label")},
                        "CheckDetails", ChequeGroupTraits::parentColumn);
    // An empty colour set counts as no filter. Otherwise each colour name gets one placeholder in
    // the IN list and is bound in order after the search arguments.
    if (filters.colors && !filters.colors->isEmpty()) {
        const QStringList names = colorNames(*filters.colors);
        condition.where += QStringLiteral(" AND \"g\".\"color_id\" IN (%1)").arg(placeholders(names.size()));
        for (const QString &name : names)
            condition.args.push_back(name);
    }
    // Only created date and interest are ordered in SQL. Any other sort type leaves orderBy empty
    // and is sorted after loading.
    if (sortType == ChequeGroupSortType::createdDate)
        condition.orderBy = orderBy("created_at", ascending);
    else if (sortType == ChequeGroupSortType::interest)
        condition.orderBy = orderBy("interest_percent", ascending);

    // An unreadable group is skipped and logged, so it does not fail the whole list.
    std::vector<Loaded> groups = loadGroups<ChequeGroupTraits>(*_db, condition, Unreadable::skipAndLog);

    // createdDate and interest were already ordered by the query, so their cases do nothing here.
    if (sortType) {
        switch (*sortType) {
        case ChequeGroupSortType::raasDate: sortGroups(groups, MemoryKey::raasDate, ascending, raasDateOf); break;
        case ChequeGroupSortType::priceSum: sortGroups(groups, MemoryKey::priceSum, ascending, raasDateOf); break;
        case ChequeGroupSortType::name: sortGroups(groups, MemoryKey::name, ascending, raasDateOf); break;
        case ChequeGroupSortType::payee: sortGroups(groups, MemoryKey::payee, ascending, raasDateOf); break;
        case ChequeGroupSortType::createdDate:
        case ChequeGroupSortType::interest: break;
        }
    }

    // The raas-date range is converted to milliseconds. Raas dates and price sums are computed
    // only when their range is bounded; a sort on that key may already have filled them.
    const auto raasRange = toMsRange(filters.raasDateRange);
    if (isBounded(raasRange))
        fillRaasDates(groups, raasDateOf);
    if (isBounded(filters.priceSumRange))
        fillPriceSums<ChequeGroupTraits>(groups);
    // A group left without a raas date or price sum is tested with 0 for that range.
    std::erase_if(groups, [&](const Loaded &g) {
        return !(passes(raasRange, g.raasDate.value_or(0)) && passes(filters.priceSumRange, g.priceSum.value_or(0)) &&
                 passes(filters.chequeCountRange, g.count));
    });
    return modelsOf<ChequeGroupListModel>(groups);
}

void CheckGroupDao::eachCheckGroupWithChecks(const std::function<bool(ChequeGroupListModel &&)> &take)
{
    // Streams each live group to take without collecting a list, and take's bool result is handed
    // back to loadGroups.
    loadGroups<ChequeGroupTraits>(*_db, GroupCondition{liveGroupsOnly(), {}, {}}, Unreadable::skipAndLog,
                                  [&](Loaded &&group) { return take(std::move(group.model)); });
}

std::vector<ChequeGroupListModel> CheckGroupDao::getGridCheckGroupsWithChecks(const QString &searchText,
                                                                              std::optional<GridChequeGroupSortType> sortType,
                                                                              bool ascending,
                                                                              const GridChequeGroupRanges &ranges)
{
    // The grid search covers name, payee and colour label only, without the description and the
    // detail-table arguments of the list search.
    GroupCondition condition = searchCondition(
        likePattern(searchText), {QStringLiteral("name"), QStringLiteral("payee"), QStringLiteral("color_label")});
    // Offset, creation date and interest are ordered in SQL. The other sort types are handled by
    // the in-memory switch below.
    if (sortType == GridChequeGroupSortType::offset)
        condition.orderBy = orderBy("offset_date", ascending);
    else if (sortType == GridChequeGroupSortType::createdAt)
        condition.orderBy = orderBy("created_at", ascending);
    else if (sortType == GridChequeGroupSortType::interest)
        condition.orderBy = orderBy("interest_percent", ascending);

    std::vector<Loaded> groups = loadGroups<ChequeGroupTraits>(*_db, condition, Unreadable::skipAndLog);

    if (sortType) {
        switch (*sortType) {
        case GridChequeGroupSortType::raasDate: sortGroups(groups, MemoryKey::raasDate, ascending, raasDateOf); break;
        case GridChequeGroupSortType::chequeCount: sortGroups(groups, MemoryKey::count, ascending, raasDateOf); break;
        case GridChequeGroupSortType::priceSum: sortGroups(groups, MemoryKey::priceSum, ascending, raasDateOf); break;
        case GridChequeGroupSortType::name: sortGroups(groups, MemoryKey::name, ascending, raasDateOf); break;
        case GridChequeGroupSortType::payee: sortGroups(groups, MemoryKey::payee, ascending, raasDateOf); break;
        case GridChequeGroupSortType::offset:
        case GridChequeGroupSortType::createdAt:
        case GridChequeGroupSortType::interest: break;
        }
    }

    // The date ranges become millisecond ranges so they can be compared with the stored dates.
    const std::optional<RangeModel<qint64>> offsetRange = toMsRange(ranges.offsetDateRange);
    const std::optional<RangeModel<qint64>> raasRange = toMsRange(ranges.raasDateRange);
    const std::optional<RangeModel<double>> sumRange = ranges.priceSumRange;
    const std::optional<RangeModel<double>> interestRange = ranges.interestRange;
    const std::optional<RangeModel<qint64>> countRange = ranges.chequeCountRange;
    if (isBounded(raasRange))
        fillRaasDates(groups, raasDateOf);
    if (isBounded(sumRange))
        fillPriceSums<ChequeGroupTraits>(groups);
    std::erase_if(groups, [&](const Loaded &g) {
        const ChequeGroupListModel &m = g.model;
        // A group with no offset date or no interest percent passes that range whatever its
        // bounds. A missing raas date or price sum is instead tested as 0.
        const bool offsetOk = !m.offsetDate || passes(offsetRange, *m.offsetDate);
        const bool interestOk = !m.interestPercent || passes(interestRange, *m.interestPercent);
        return !(offsetOk && interestOk && passes(raasRange, g.raasDate.value_or(0)) &&
                 passes(sumRange, g.priceSum.value_or(0)) && passes(countRange, g.count));
    });
    return modelsOf<ChequeGroupListModel>(groups);
}

ChequeGroupListModel CheckGroupDao::getCheckGroupsWithChecksById(const QString &uuid)
{
    // Matches the uuid with no is_deleted condition, so a deleted group is found too.
    // Unreadable::fail makes an unreadable group throw instead of being skipped.
    GroupCondition condition{QStringLiteral("\"g\".\"uuid\" = ?"), {uuid}, {}};
    std::vector<Loaded> groups = loadGroups<ChequeGroupTraits>(*_db, condition, Unreadable::fail);
    // When no row matches, this throws DatabaseStateError with the text "No element".
    if (groups.empty())
        throw DatabaseStateError("No element");
    return std::move(groups.front().model);
}

// Replaces each row's "_raasCheck" cell, which holds a group uuid, with an object of that group's
// raas figures, or with null.
void CheckGroupDao::computedColumnRaasCheck(std::vector<OrderedJson> &rows, RoundType round, bool plusInterest,
                                            std::shared_ptr<AppDatabase> db)
{
    static const std::string column = "_raasCheck";
    // Only the first row decides whether the column exists. An empty list, or a first row without
    // the column, is returned untouched.
    if (rows.empty() || !rows.front().is_object() || !rows.front().contains(column))
        return;
    // A database passed in is used; otherwise the mounted one, which throws when nothing is
    // mounted.
    const std::shared_ptr<AppDatabase> source = db ? std::move(db) : AppDatabase::appDB();
    // Every group the rows name in one load, deleted ones too (as by its id); a group that cannot
    // be read, or a load that fails as a whole, leaves its rows null.
    QHash<QString, ChequeGroupListModel> groups;
    try {
        groups = loadGroupsByIds<ChequeGroupTraits>(*source, uuidsInColumn(rows, column));
    } catch (const std::exception &) {
    }
    const LocalCalendarScope calendar; // one calendar for all the groups
    QHash<QString, OrderedJson> figures; // a group named by several rows is computed once
    for (OrderedJson &row : rows) {
        if (!row.is_object() || !row.contains(column))
            continue;
        OrderedJson &cell = row[column];
        try {
            // A cell that is not a string, such as a number or null, becomes null.
            if (!cell.is_string()) {
                cell = nullptr;
                continue;
            }
            const QString uuid = QString::fromStdString(cell.get<std::string>());
            if (const auto known = figures.constFind(uuid); known != figures.cend()) {
                cell = *known;
                continue;
            }
            OrderedJson values = nullptr;
            if (const auto found = groups.constFind(uuid); found != groups.cend()) {
                const ChequeRaasCalculator calc(*found, round);
                // Figures are given only when the calculator reports available or noRows; any
                // other availability leaves the cell null.
                if (calc.availability() == RaasAvailability::available || calc.availability() == RaasAvailability::noRows) {
                    values = OrderedJson::object();
                    values["dayCount"] = calc.dayCount();
                    values["headDate"] = calc.headDate();
                    values["interestPercent"] = calc.interestPercent();
                    values["totalPrice"] = calc.totalPrice();
                    values["interest"] = calc.interest();
                    values["priceSum"] = calc.getPriceSum(plusInterest);
                }
            }
            // A null result is cached as well, so a group without figures is not computed again
            // for later rows.
            figures.insert(uuid, values);
            cell = std::move(values);
        } catch (const std::exception &) {
            cell = nullptr;
        }
    }
}

} // namespace korvel
