#pragma once
// What the add/edit flow does alike with the rows of either kind while they are edited: the
// totals, the unsaved-work check on leaving, the rows an edit removes, the rows report and the
// sort. A row kind names the row type and how to read it:
//   Row; amount(row) -> double; date(row) -> std::optional<qint64> (epoch ms);
//   editing(row) -> bool (still in its editor); selected(row) -> bool;
//   storedId(row) -> std::optional<QString>; complete(row) -> bool (an amount above 0 and a
//   due date); close(row) (leaves its editor, unselected);
//   sameProps(a, b) -> bool (what the user can change is equal).
#include "model/list_report_model.h"
#include "model/list_sort_type.h"
#include "utils/exact_decimal.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace korvel::group_edit {

// The clock a flow stamps with unless a test gives its own: the system's, in epoch ms.
using Clock = std::function<qint64()>;
inline Clock systemClock()
{
    return [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// The exact sum of the amounts (the calculators' sum, not a loop of doubles).
template <typename RowKind, typename Rows>
double priceSumOf(const Rows &rows)
{
    return exact::exactSumOf(rows, [](const typename RowKind::Row &r) { return RowKind::amount(r); });
}

// The rows the totals count: an amount other than 0 and a due date.
template <typename RowKind, typename Rows>
int countedRows(const Rows &rows)
{
    return int(std::count_if(std::begin(rows), std::end(rows), [](const typename RowKind::Row &r) {
        return RowKind::amount(r) != 0 && RowKind::date(r).has_value();
    }));
}

template <typename RowKind, typename Rows>
bool anyIncomplete(const Rows &rows)
{
    return std::any_of(std::begin(rows), std::end(rows), [](const typename RowKind::Row &r) { return !RowKind::complete(r); });
}

// A new row in its editor after the others, which leave theirs and their selection; refused,
// changing nothing, while any row is incomplete.
template <typename RowKind, typename Rows>
bool appendNewRow(Rows &rows, typename RowKind::Row row)
{
    if (anyIncomplete<RowKind>(rows))
        return false;
    for (auto &r : rows)
        RowKind::close(r);
    rows.push_back(std::move(row));
    return true;
}

// The row editor's Cancel on row i: refused on the only row (a group needs one); an incomplete
// row goes, a complete one leaves its editor.
template <typename RowKind, typename Rows>
bool cancelRowAt(Rows &rows, int i)
{
    if (i < 0 || i >= int(std::size(rows)) || std::size(rows) == 1)
        return false;
    auto it = std::begin(rows) + i;
    if (!RowKind::complete(*it))
        rows.erase(it);
    else
        RowKind::setEditing(*it, false);
    return true;
}

// Why the rows cannot go on to the group's information, if they cannot.
enum class ContinueRefusal { noRows, incompleteRow };
template <typename RowKind, typename Rows>
std::optional<ContinueRefusal> continueRefusal(const Rows &rows)
{
    if (std::size(rows) == 0)
        return ContinueRefusal::noRows;
    if (anyIncomplete<RowKind>(rows))
        return ContinueRefusal::incompleteRow;
    return std::nullopt;
}

// How many rows are selected, and whether that is every row (never for no rows).
struct Selection {
    int count = 0;
    bool all = false;
};
template <typename RowKind, typename Rows>
Selection selectionOf(const Rows &rows)
{
    const int n = int(std::count_if(std::begin(rows), std::end(rows),
                                    [](const typename RowKind::Row &r) { return RowKind::selected(r); }));
    return {n, n > 0 && n == int(std::size(rows))};
}

// Rows entered and closed on screen that the store does not hold yet: what adding loses on leaving.
template <typename RowKind, typename Rows>
int unsavedCount(const Rows &rows)
{
    return int(std::count_if(std::begin(rows), std::end(rows), [](const typename RowKind::Row &r) {
        return !RowKind::storedId(r) && !RowKind::editing(r);
    }));
}

// Whether the rows are the loaded rows as they were, position by position (a reorder is a change).
template <typename RowKind, typename Rows, typename Loaded>
bool sameAsLoaded(const Rows &rows, const Loaded &loaded)
{
    if (std::size(rows) != std::size(loaded))
        return false;
    return std::equal(std::begin(rows), std::end(rows), std::begin(loaded),
                      [](const typename RowKind::Row &a, const typename RowKind::Row &b) { return RowKind::sameProps(a, b); });
}

// The stored uuids of the loaded group that no current row carries any more. Only these are
// removed: a row stored elsewhere after the group was loaded is no row the user removed.
template <typename RowKind, typename Rows>
QStringList removedIds(const QStringList &loadedIds, const Rows &rows)
{
    QSet<QString> kept;
    for (const typename RowKind::Row &r : rows)
        if (const auto id = RowKind::storedId(r))
            kept.insert(*id);
    QStringList removed;
    for (const QString &id : loadedIds)
        if (!kept.contains(id))
            removed << id;
    return removed;
}

// The report of the rows: none when no row is out of its editor. Over the rows out of their editor:
// the least and most amount as texts of their whole part, and the latest and earliest due date
// (a row without a due date yet has no place in the date span; epoch 0 when none has one).
template <typename RowKind, typename Rows>
std::optional<ListReportModel> report(const Rows &rows)
{
    std::optional<double> least, most;
    std::optional<qint64> earliest, latest;
    for (const typename RowKind::Row &r : rows) {
        if (RowKind::editing(r))
            continue;
        const double a = RowKind::amount(r);
        least = least ? std::min(*least, a) : a;
        most = most ? std::max(*most, a) : a;
        if (const auto d = RowKind::date(r)) {
            earliest = earliest ? std::min(*earliest, *d) : *d;
            latest = latest ? std::max(*latest, *d) : *d;
        }
    }
    if (!least)
        return std::nullopt;
    ListReportModel m;
    m.leastPrice = QString::number(qint64(std::trunc(*least)));
    m.mostPrice = QString::number(qint64(std::trunc(*most)));
    m.mostDate = QDateTime::fromMSecsSinceEpoch(latest.value_or(0));
    m.leastDate = QDateTime::fromMSecsSinceEpoch(earliest.value_or(0));
    return m;
}

// Sorts the rows in place by amount or due date (to the millisecond); rows without a due date go
// last either way, and equal keys keep their order.
template <typename RowKind, typename Rows>
void sortRows(Rows &rows, ListSortType type, bool ascending)
{
    std::stable_sort(std::begin(rows), std::end(rows), [&](const typename RowKind::Row &a, const typename RowKind::Row &b) {
        if (type == ListSortType::price)
            return ascending ? RowKind::amount(a) < RowKind::amount(b) : RowKind::amount(a) > RowKind::amount(b);
        const auto x = RowKind::date(a), y = RowKind::date(b);
        if (!x || !y)
            return x.has_value() && !y.has_value();
        return ascending ? *x < *y : *x > *y;
    });
}

} // namespace korvel::group_edit
