#pragma once
// The add/edit flow's controller state that a cheque group and an invoice group share: the
// editable rows with stable keys, their totals, selection, sort and report, the save's status and
// the clock the flow stamps with. GroupEditSignals is the plain QObject with the signals (moc
// cannot read a template); GroupEditController<RowKind> holds the logic over the shared row
// algorithms; each kind's controller is a thin Q_OBJECT class on top that names its kind and
// gives the members its screens know by name. A row kind (see group_edit_state.h) also gives:
//   key(row) -> quint64 & (the row's stable handle, never stored);
//   copyOf(row) -> Row (what a copied row keeps of its source).
#include "group_kind/group_edit_state.h"
#include "model/list_report_model.h"
#include "model/list_sort_type.h"
#include "shared/api_status.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

class GroupEditSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The rows changed: added, removed, reordered, or a row's fields or flags.
    void rowsChanged();
    void totalsChanged();
    void selectionChanged();
    void reportChanged();
    void fieldsChanged();
    void submitStatusChanged();
};

template <typename RowKind>
class GroupEditController : public GroupEditSignals {
public:
    using Row = typename RowKind::Row;

    explicit GroupEditController(QObject *parent, group_edit::Clock clock)
        : GroupEditSignals(parent), clock(std::move(clock))
    {
    }

    // The clock the flow dates and stamps with; tests give their own.
    group_edit::Clock clock;
    qint64 now() const { return clock(); }

    // ---- rows, by their stable keys (a position changes when rows are sorted or removed)
    const std::vector<Row> &rows() const { return _rows; }
    int indexOfKey(quint64 key) const
    {
        for (size_t i = 0; i < _rows.size(); ++i)
            if (RowKind::key(_rows[i]) == key)
                return int(i);
        return -1;
    }
    // The row under the key for an editor to change in place (then rowEdited()); null when gone.
    Row *rowByKey(quint64 key)
    {
        const int i = indexOfKey(key);
        return i < 0 ? nullptr : &_rows[size_t(i)];
    }
    const Row *rowByKey(quint64 key) const { return const_cast<GroupEditController *>(this)->rowByKey(key); }
    // Tells the screens a row's fields changed in place.
    void rowEdited() { emit rowsChanged(); }

    // Replaces every row (each gets a fresh key).
    void setRows(std::vector<Row> rows)
    {
        _rows = std::move(rows);
        for (Row &r : _rows)
            RowKind::key(r) = _nextKey++;
        rowsReplaced();
    }
    // Appends a row as it is, with a fresh key; returns the key.
    quint64 appendRow(Row row)
    {
        const quint64 key = RowKind::key(row) = _nextKey++;
        _rows.push_back(std::move(row));
        rowsReplaced();
        return key;
    }
    // A new row after the others, which leave their editor and the selection; refused, changing
    // nothing, while any row is incomplete.
    bool appendNewRow(Row row)
    {
        RowKind::key(row) = _nextKey;
        if (!group_edit::appendNewRow<RowKind>(_rows, std::move(row)))
            return false;
        ++_nextKey;
        rowsReplaced();
        return true;
    }
    void copyRow(quint64 key)
    {
        if (const Row *src = rowByKey(key))
            appendRow(RowKind::copyOf(*src));
    }
    void removeRow(quint64 key)
    {
        const int i = indexOfKey(key);
        if (i < 0)
            return;
        _rows.erase(_rows.begin() + i);
        rowsReplaced();
    }
    // Removes the selected rows and leaves selection mode.
    void removeSelectedRows()
    {
        std::erase_if(_rows, [](const Row &r) { return RowKind::selected(r); });
        recalculateTotals();
        setSelectionMode(false);
    }
    // The row editor's Cancel: refused on the only row; an incomplete row goes, a complete one
    // leaves its editor.
    bool cancelRow(quint64 key)
    {
        if (!group_edit::cancelRowAt<RowKind>(_rows, indexOfKey(key)))
            return false;
        rowsReplaced();
        return true;
    }
    // Opens or closes a row's editor.
    void setRowEditing(quint64 key, bool on)
    {
        if (Row *r = rowByKey(key)) {
            RowKind::setEditing(*r, on);
            if (!on)
                recalculateTotals();
            emit rowsChanged();
        }
    }

    // ---- totals
    double priceSum() const { return _priceSum; }
    int countedRows() const { return _countedRows; }
    void recalculateTotals()
    {
        _priceSum = group_edit::priceSumOf<RowKind>(_rows);
        recount();
    }
    void recount()
    {
        _countedRows = group_edit::countedRows<RowKind>(_rows);
        emit totalsChanged();
    }

    // ---- selection
    bool isSelecting() const { return _selecting; }
    int selectedCount() const { return _selectedCount; }
    bool isAllSelected() const { return _allSelected; }
    // Leaving selection mode clears every row's selection.
    void setSelectionMode(bool on)
    {
        _selecting = on;
        if (!on)
            for (Row &r : _rows)
                RowKind::setSelected(r, false);
        recountSelection();
        emit rowsChanged();
    }
    void setRowSelected(quint64 key, bool selected)
    {
        if (Row *r = rowByKey(key))
            RowKind::setSelected(*r, selected);
        recountSelection();
        emit rowsChanged();
    }
    void selectAll(bool selected)
    {
        for (Row &r : _rows)
            RowKind::setSelected(r, selected);
        recountSelection();
        emit rowsChanged();
    }

    // ---- sort and report
    void sortRowsBy(std::optional<ListSortType> type, bool ascending)
    {
        if (!type)
            return;
        group_edit::sortRows<RowKind>(_rows, *type, ascending);
        emit rowsChanged();
    }
    const std::optional<ListReportModel> &rowsReport() const { return _report; }
    void makeReport()
    {
        _report = group_edit::report<RowKind>(_rows);
        emit reportChanged();
    }

    // ---- leaving and saving
    std::optional<group_edit::ContinueRefusal> continueRefusal() const
    {
        return group_edit::continueRefusal<RowKind>(_rows);
    }
    // Rows entered and closed on screen that the store does not hold yet.
    int unsavedCount() const { return group_edit::unsavedCount<RowKind>(_rows); }
    bool sameAsLoaded(const std::vector<Row> &loaded) const { return group_edit::sameAsLoaded<RowKind>(_rows, loaded); }
    QStringList removedIds(const QStringList &loadedIds) const { return group_edit::removedIds<RowKind>(loadedIds, _rows); }

    const ApiStatus<QString> &submitStatus() const { return _submitStatus; }

protected:
    // Runs a save unless one is running: loading, then success with the group's uuid or the failure.
    template <typename Save>
    void runSave(Save &&save)
    {
        if (_submitStatus.isLoading())
            return;
        setSubmitStatus(ApiStatus<QString>::loading());
        const Result<QString> saved = save();
        setSubmitStatus(saved.isFailure() ? ApiStatus<QString>::failure(saved.failure())
                                          : ApiStatus<QString>::success(saved.value()));
    }
    void setSubmitStatus(ApiStatus<QString> status)
    {
        _submitStatus = std::move(status);
        emit submitStatusChanged();
    }
    void recountSelection()
    {
        const group_edit::Selection selection = group_edit::selectionOf<RowKind>(_rows);
        _selectedCount = selection.count;
        _allSelected = selection.all;
        emit selectionChanged();
    }
    quint64 nextKey() { return _nextKey++; }

    std::vector<Row> _rows;

private:
    void rowsReplaced()
    {
        recalculateTotals();
        recountSelection();
        emit rowsChanged();
    }

    quint64 _nextKey = 1;
    double _priceSum = 0;
    int _countedRows = 0;
    bool _selecting = false;
    int _selectedCount = 0;
    bool _allSelected = false;
    std::optional<ListReportModel> _report;
    ApiStatus<QString> _submitStatus;
};

} // namespace korvel
