#pragma once
// Loads groups with their live detail rows and attached image. Two statements in one read
// transaction (the groups with their Media row, then the live detail rows of those groups) joined
// in memory by the group's uuid: the same result as one joined SELECT, without repeating every
// group's columns once per detail row.
#include "database/app_database.h"
#include "database/dao/group_query_support.h"
#include "database/sql/overlapped_visit.h"
#include "database/tables/media_entity_table.h"
#include "utils/korvel_utils.h"
#include "utils/year_offsets.h"
#include "logger/zv_logger.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::group_query {

// The group condition over the alias "g", with its bound values, and the ORDER BY of the groups.
struct GroupCondition {
    QString where;
    SqlArgs args;
    QString orderBy; // e.g. "\"g\".\"created_at\" ASC"; empty: database order
};

// The group condition that selects every live group.
inline const QString &liveGroupsOnly()
{
    static const QString where = QStringLiteral("\"g\".\"is_deleted\" IS NOT 1");
    return where;
}

// A loaded group with the derived values the sorts and filters read.
template <typename Model>
struct LoadedGroup {
    Model model;
    qint64 count = 0;                   // live detail rows
    std::optional<double> priceSum;     // filled on demand
    std::optional<qint64> raasDate;     // filled on demand
};

// What to do with a stored group (or one of its rows) that cannot be read.
enum class Unreadable { skipAndLog, fail };

// Hands over each loaded group as soon as all its rows are read (see loadGroups); false: load no more.
template <typename Model>
using TakeGroup = std::function<bool(LoadedGroup<Model> &&)>;

// Traits: GroupTable, DetailTable, Model, parentColumn (the detail column naming the group),
// logName, build(groupRecord, media) -> Model, details(Model&) -> QList<DetailRecord>&.
// With `take` (and Unreadable::skipAndLog), the groups are not returned but handed to it in the
// same order with the same rows, each as soon as it and every group before it are complete, so that
// the caller works on the first groups while the later ones are still being read: a first pass
// over the detail rows counts each group's live rows, and a group is complete once the scan has
// read that many of them. For a long result `take` is called on a worker thread (one call at a
// time, in order, the calling thread meanwhile only reading the statements): it must not touch
// the database nor anything that belongs to the calling thread, such as widgets or timers.
template <typename Traits>
std::vector<LoadedGroup<typename Traits::Model>> loadGroups(AppDatabase &db, const GroupCondition &condition,
                                                             Unreadable unreadable,
                                                             const TakeGroup<typename Traits::Model> &take = {})
{
    using GroupTable = typename Traits::GroupTable;
    using DetailTable = typename Traits::DetailTable;
    using Model = typename Traits::Model;

    static const int groupColumns = columnCount<GroupTable>();
    static const int groupUuid = columnIndex<GroupTable>("uuid");
    static const int mediaUuid = groupColumns + columnIndex<MediaEntityTable>("uuid");
    static const int detailParent = columnIndex<DetailTable>(Traits::parentColumn);
    static const QString groupTable = quoteIdentifier(QString::fromLatin1(GroupTable::sqlName));
    static const QString groupSql = QStringLiteral("SELECT ") + columnList<GroupTable>(QStringLiteral("g")) +
                                    QStringLiteral(", ") + columnList<MediaEntityTable>(QStringLiteral("m")) +
                                    QStringLiteral(" FROM ") + groupTable +
                                    QStringLiteral(" AS \"g\" LEFT OUTER JOIN \"Media\" AS \"m\" ON \"m\".\"uuid\" = "
                                                   "\"g\".\"media_id\" WHERE ");
    static const QString detailSql =
        QStringLiteral("SELECT ") + columnList<DetailTable>(QStringLiteral("d")) + QStringLiteral(" FROM ") +
        quoteIdentifier(QString::fromLatin1(DetailTable::sqlName)) +
        QStringLiteral(" AS \"d\" WHERE \"d\".\"is_deleted\" IS NOT 1 AND \"d\".") +
        quoteIdentifier(QString::fromLatin1(Traits::parentColumn)) + QStringLiteral(" IN (SELECT \"g\".\"uuid\" FROM ") +
        groupTable + QStringLiteral(" AS \"g\" WHERE ");

    QString groupQuery = groupSql + condition.where;
    if (!condition.orderBy.isEmpty())
        groupQuery += QStringLiteral(" ORDER BY ") + condition.orderBy;
    // Every live group: scan the live rows and let the join in memory drop those of deleted
    // groups, instead of having SQLite build and probe a set of every group's uuid.
    static const QString allLiveRowsSql =
        QStringLiteral("SELECT ") + columnList<DetailTable>(QStringLiteral("d")) + QStringLiteral(" FROM ") +
        quoteIdentifier(QString::fromLatin1(DetailTable::sqlName)) + QStringLiteral(" AS \"d\" WHERE \"d\".\"is_deleted\" IS NOT 1");
    const bool everyLiveGroup = condition.where == liveGroupsOnly() && condition.args.empty();
    const QString detailQuery = everyLiveGroup ? allLiveRowsSql : detailSql + condition.where + QLatin1Char(')');
    // The same rows as detailQuery, only the column naming their group.
    static const QString parentOf = QStringLiteral("SELECT \"d\".") + quoteIdentifier(QString::fromLatin1(Traits::parentColumn));
    const QString countQuery = parentOf + detailQuery.mid(detailQuery.indexOf(QStringLiteral(" FROM ")));

    // Records are built straight from the statements (no row of values is kept), and each detail
    // row finds its group by the UTF-8 bytes of its parent column, taking the group's own uuid
    // string instead of a copy of its own.
    std::vector<LoadedGroup<Model>> groups;
    // A list of every live group is made again and again at much the same size: room for as many
    // as the last one had, so that the groups are not moved each time the vector grows.
    static std::atomic<std::size_t> lastEveryLiveCount{0};
    if (everyLiveGroup)
        groups.reserve(lastEveryLiveCount.load(std::memory_order_relaxed));
    QHash<QByteArrayView, qsizetype> indexByUuid; // views into keyBytes
    QSet<QString> unreadableGroups;
    std::exception_ptr failure; // Unreadable::fail: raised once the statements are done

    // With `take`: each group's live rows, counted first, and those read so far (a row that
    // cannot be read counts too: its group is complete, and left out).
    std::vector<qint64> expected, read;
    std::size_t handed = 0; // groups before this one are handed over (or left out)
    bool stopped = false;   // `take` wants no more
    std::vector<char> unreadableAt;
    const auto handOver = [&] {
        while (!stopped && handed < groups.size() && read[handed] == expected[handed]) {
            LoadedGroup<Model> &group = groups[handed++];
            if (!unreadableAt[handed - 1] && !take(std::move(group)))
                stopped = true;
            group = {}; // its rows are the taker's now
        }
    };

    // What cannot be read is logged once the statements are done, on this thread: the rows of a
    // long result are visited on another.
    std::vector<std::pair<QString, QString>> skipped; // uuid, why
    auto report = [&](const SqlCursor &row, int uuidColumn, const std::exception &e) {
        const QString uuid = sqlValueText(row.value(uuidColumn));
        if (unreadable == Unreadable::fail) {
            if (!failure)
                failure = std::current_exception();
            return;
        }
        skipped.emplace_back(uuid, QString::fromUtf8(e.what()));
        unreadableGroups.insert(uuid);
    };
    db.transaction([&] {
        RepeatedTexts repeatedInGroups; // the creator, the image placeholder, a payee of a run of groups
        // Each group's uuid as its rows name it (its stored bytes), one after another in one
        // buffer, indexed once all are in: no allocation per group, and the keys lie together.
        std::string keyBytes;
        std::vector<std::pair<std::size_t, std::size_t>> keySpans; // offset and length, by group
        const auto keyOf = [&](std::size_t i) {
            return QByteArrayView(keyBytes.data() + keySpans[i].first, qsizetype(keySpans[i].second));
        };
        // A group's rows are mostly stored one after another, and groups with their rows in the
        // order they were made: the group of the row before is checked first, then the group
        // loaded after it, and only then the index.
        QByteArray lastParent;
        qsizetype lastIndex = -2; // -1: the parent named by lastParent is not loaded
        qint64 lastRunLength = 0; // rows the group of the previous run got: room made for the next
        RepeatedTexts repeated;

        const SqlRowVisitor readGroup = [&](const SqlCursor &row) {
            if (failure)
                return;
            try {
                auto record = readRecordAt<GroupTable>(row, 0, -1, nullptr, &repeatedInGroups);
                std::optional<MediaModel> media;
                if (!row.isNull(mediaUuid))
                    media = readRecordAt<MediaEntityTable>(row, groupColumns);
                groups.emplace_back().model = Traits::build(std::move(record), std::move(media));
                const QByteArray converted =
                    row.type(groupUuid) == SqlCellType::text ? QByteArray() : Traits::id(groups.back().model).toUtf8();
                const QByteArrayView key = row.type(groupUuid) == SqlCellType::text ? row.utf8(groupUuid) : converted;
                keySpans.emplace_back(keyBytes.size(), std::size_t(key.size()));
                if (!key.isEmpty())
                    keyBytes.append(key.data(), std::size_t(key.size()));
            } catch (const std::exception &e) {
                report(row, groupUuid, e);
            }
        };
        const SqlRowVisitor readDetail = [&](const SqlCursor &row) {
            if (failure || stopped || row.type(detailParent) != SqlCellType::text)
                return;
            const QByteArrayView parentId = row.utf8(detailParent);
            if (lastIndex == -2 || QByteArrayView(lastParent) != parentId) {
                if (lastIndex >= 0)
                    lastRunLength = groups[std::size_t(lastIndex)].count;
                const std::size_t next = lastIndex < 0 ? 0 : std::size_t(lastIndex) + 1;
                if (next < keySpans.size() && keyOf(next) == parentId) {
                    lastIndex = qsizetype(next);
                } else {
                    const auto it = indexByUuid.constFind(parentId);
                    lastIndex = it == indexByUuid.cend() ? -1 : *it;
                }
                keepBytes(lastParent, parentId);
            }
            if (lastIndex < 0)
                return;
            LoadedGroup<Model> &group = groups[std::size_t(lastIndex)];
            if (group.count == 0)
                Traits::details(group.model).reserve(qsizetype(std::clamp<qint64>(lastRunLength, 1, 64)));
            try {
                auto detail = readRecordAt<DetailTable>(row, 0, detailParent, &Traits::id(group.model), &repeated);
                Traits::details(group.model).append(std::move(detail));
                ++group.count;
            } catch (const std::exception &e) {
                // A group with a row that cannot be read would show a wrong sum and raas: leave it out.
                report(row, detailParent, e);
                if (take)
                    unreadableAt[std::size_t(lastIndex)] = 1;
            }
            if (take && ++read[std::size_t(lastIndex)] == expected[std::size_t(lastIndex)])
                handOver();
        };

        // The rows of a long result are made into groups on a worker thread while this one reads
        // on: the groups' rows (and the index of their uuids, made once they are all in) while the
        // detail rows are read, nothing of it touched here before finish(). With `take`, the count
        // of each group's rows and the groups handed over are made there too, in the same order, so
        // the caller's `take` runs on that thread (one call at a time, never beside another).
        OverlappedVisits visits;
        const SqlArgs &detailArgs = everyLiveGroup ? SqlArgs() : condition.args;
        visits.select([&](const SqlRowVisitor &v) { return db.selectEach(groupQuery, condition.args, v); }, readGroup);
        visits.then([&] {
            indexByUuid.reserve(qsizetype(keySpans.size()));
            for (std::size_t i = 0; i < keySpans.size(); ++i)
                indexByUuid.insert(keyOf(i), qsizetype(i));
        });
        if (take) {
            visits.then([&] { expected.assign(groups.size(), 0); });
            visits.select([&](const SqlRowVisitor &v) { return db.selectEach(countQuery, detailArgs, v); },
                          [&](const SqlCursor &row) {
                              if (row.type(0) != SqlCellType::text)
                                  return;
                              const auto it = indexByUuid.constFind(row.utf8(0));
                              if (it != indexByUuid.cend())
                                  ++expected[std::size_t(*it)];
                          });
            visits.then([&] {
                read.assign(groups.size(), 0);
                unreadableAt.assign(groups.size(), 0);
                handOver(); // the groups without rows at the head
            });
        }
        visits.select([&](const SqlRowVisitor &v) { return db.selectEach(detailQuery, detailArgs, v); }, readDetail);
        visits.finish();
        if (take && !failure) {
            // Rows counted but gone from the scan cannot be, in one transaction; whatever is left
            // is complete now.
            read = expected;
            handOver();
        }
    });
    for (const auto &[uuid, why] : skipped)
        ZvLogger::warning(QStringLiteral("Skipped a stored %1 that cannot be read").arg(QLatin1String(Traits::logName)),
                          QStringLiteral("Database"), why, {{QStringLiteral("uuid"), uuid}});
    if (failure)
        std::rethrow_exception(failure);
    if (everyLiveGroup)
        lastEveryLiveCount.store(groups.size(), std::memory_order_relaxed);
    if (take)
        return {};

    if (!unreadableGroups.isEmpty()) {
        std::erase_if(groups, [&](const LoadedGroup<Model> &g) { return unreadableGroups.contains(Traits::id(g.model)); });
    }
    return groups;
}

// The groups of these uuids (repeats and unknown ones are fine) with their live detail rows, by
// uuid, in one pass however many there are: the uuids travel as one bound JSON array, never in
// the SQL text. `extraWhere` narrows the groups further (e.g. live ones only). A group that cannot
// be read is left out and logged, as the lists do.
template <typename Traits>
QHash<QString, typename Traits::Model> loadGroupsByIds(AppDatabase &db, const QStringList &uuids,
                                                       const QString &extraWhere = {}, const SqlArgs &extraArgs = {})
{
    QHash<QString, typename Traits::Model> byId;
    if (uuids.isEmpty())
        return byId;
    nlohmann::json ids = nlohmann::json::array();
    for (const QString &uuid : uuids)
        ids.push_back(uuid.toStdString());
    GroupCondition condition{QStringLiteral("\"g\".\"uuid\" IN (SELECT \"value\" FROM json_each(?))"),
                             {QString::fromStdString(ids.dump())}, {}};
    if (!extraWhere.isEmpty()) {
        condition.where += QStringLiteral(" AND ") + extraWhere;
        condition.args.insert(condition.args.end(), extraArgs.begin(), extraArgs.end());
    }
    auto groups = loadGroups<Traits>(db, condition, Unreadable::skipAndLog);
    byId.reserve(qsizetype(groups.size()));
    for (auto &g : groups) {
        const QString id = Traits::id(g.model);
        byId.insert(id, std::move(g.model));
    }
    return byId;
}

// The uuids a computed report column names, once each.
inline QStringList uuidsInColumn(const std::vector<OrderedJson> &rows, const std::string &column)
{
    QStringList uuids;
    QSet<QString> seen;
    for (const OrderedJson &row : rows) {
        if (!row.is_object())
            continue;
        const auto it = row.find(column);
        if (it == row.end() || !it->is_string())
            continue;
        const QString uuid = QString::fromStdString(it->get<std::string>());
        if (!seen.contains(uuid)) {
            seen.insert(uuid);
            uuids << uuid;
        }
    }
    return uuids;
}

template <typename Traits>
void fillPriceSums(std::vector<LoadedGroup<typename Traits::Model>> &groups)
{
    for (auto &g : groups) {
        if (!g.priceSum)
            g.priceSum = exactPriceSum(Traits::details(g.model));
    }
}

// Gives every group its raas date from raasDateOf, the calculation the list layer above hands
// down with the user's settings; a raas sort or range without one is a caller's error.
template <typename Model, typename RaasDateOf>
void fillRaasDates(std::vector<LoadedGroup<Model>> &groups, const RaasDateOf &raasDateOf)
{
    if (!raasDateOf)
        throw std::logic_error("a raas sort or range needs the raas calculation of the list");
    const LocalCalendarScope calendar; // one calendar for the whole list
    for (auto &g : groups) {
        if (!g.raasDate)
            g.raasDate = raasDateOf(g.model);
    }
}

// The in-memory sort keys the lists and grids share.
enum class MemoryKey { raasDate, priceSum, name, payee, count };

// Sorts by the key; fillRaas(groups) gives every group its raas date first when the key needs it.
template <typename Traits, typename FillRaas>
void sortInMemory(std::vector<LoadedGroup<typename Traits::Model>> &groups, MemoryKey key, bool ascending,
                  FillRaas fillRaas)
{
    switch (key) {
    case MemoryKey::raasDate:
        fillRaas(groups);
        sortByIndex(groups, ascending, [&](int a, int b) { return *groups[a].raasDate < *groups[b].raasDate; });
        break;
    case MemoryKey::priceSum:
        fillPriceSums<Traits>(groups);
        sortByIndex(groups, ascending, [&](int a, int b) { return *groups[a].priceSum < *groups[b].priceSum; });
        break;
    case MemoryKey::name:
    case MemoryKey::payee: {
        // Each text's key made once: a comparison of two keys costs far less than normalizing
        // both texts, and orders them the same, ties included.
        // The keys lie one after another in one buffer.
        std::u32string keyBuffer;
        std::vector<std::size_t> ends; // where each group's key ends in keyBuffer
        ends.reserve(groups.size());
        for (const auto &g : groups) {
            KorvelUtils::appendPersianSortKey(key == MemoryKey::name ? g.model.name : g.model.payee, keyBuffer);
            ends.push_back(keyBuffer.size());
        }
        const auto keyAt = [&](int i) {
            const std::size_t from = i == 0 ? 0 : ends[std::size_t(i) - 1];
            return std::u32string_view(keyBuffer).substr(from, ends[std::size_t(i)] - from);
        };
        sortByIndex(groups, ascending, [&](int a, int b) { return keyAt(a) < keyAt(b); });
        break;
    }
    case MemoryKey::count:
        sortByIndex(groups, ascending, [&](int a, int b) { return groups[a].count < groups[b].count; });
        break;
    }
}

template <typename Model>
std::vector<Model> modelsOf(std::vector<LoadedGroup<Model>> &groups)
{
    std::vector<Model> out;
    out.reserve(groups.size());
    for (auto &g : groups)
        out.push_back(std::move(g.model));
    return out;
}

template <typename T>
bool isBounded(const std::optional<RangeModel<T>> &r)
{
    return r && !r->isOpen();
}

inline QString orderBy(const char *column, bool ascending)
{
    return QStringLiteral("\"g\".\"%1\" %2")
        .arg(QLatin1String(column), ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

// The text condition over the given group columns (and, when detailTable is given, the
// descriptions of the group's live rows), ANDed in front of the liveness test.
GroupCondition searchCondition(const std::optional<QString> &pattern, const QStringList &columns,
                               const char *detailTable = nullptr, const char *parentColumn = nullptr);

} // namespace korvel::group_query
