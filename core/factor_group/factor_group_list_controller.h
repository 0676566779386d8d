#pragma once
// The one controller of the invoice group list page: the loaded groups in display order (pinned
// first), the grid's search, range filters and sort, the selection and its summary, pins, copy and
// delete. Every operation that acts on one group takes the group's uuid, never a list position, so
// a reload or a pin between opening a sheet and pressing its button cannot hit another group.
// No widgets: the page binds these fields and signals to its controls.
#include "factor_group/factor_group_list_repository.h"
#include "model/list_report_model.h"
#include "shared/api_status.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

namespace korvel {

class FactorGroupListController : public QObject {
    Q_OBJECT
public:
    explicit FactorGroupListController(QObject *parent = nullptr);
    ~FactorGroupListController() override;

    // --- state ---
    const QList<FactorGroupListModel> &factorGroups() const { return _factorGroups; }
    const FactorGroupListModel *groupById(const QString &uuid) const;
    int indexOf(const QString &uuid) const; // -1 when not loaded
    bool isLoading() const { return _isLoading; }
    const ApiStatus<int> &groupsStatus() const { return _groupsStatus; } // success carries the count
    std::optional<int> groupCount() const { return _groupCount; }

    bool isSelectMode() const { return _isSelectMode; }
    bool isAllSelected() const { return _isAllSelected; }
    int selectedCount() const { return _selectedCount; }
    QStringList selectedIds() const; // in list order

    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text) { _searchText = text; }
    QString titleSearchText() const { return _titleSearchText; }
    // The search text the shown list was loaded with (the list title or the grid title text);
    // blank when it was not searched. An empty list then means "nothing matches this".
    QString loadedSearchText() const { return _loadedSearchText; }
    void setTitleSearchText(const QString &text) { _titleSearchText = text; }

    std::optional<FactorGroupGridSortType> gridSortType() const { return _gridSortType; }
    void setGridSortType(std::optional<FactorGroupGridSortType> type);
    bool isSortingAscending() const { return _isSortingAscending; }
    // The sort the listed groups were loaded in (none: the default order), for the grid's header.
    std::optional<FactorGroupGridSortType> shownSortType() const { return _shownSortType; }
    bool isShownAscending() const { return _shownAscending; }
    void setSortingAscending(bool ascending);

    // The three filters. The raas range covers whole days: from the first instant of the first
    // day to the last instant of the last day, so a one-day range keeps that day's groups.
    RangeModel<qint64> &factorCountRange() { return _factorCountRange; }
    RangeModel<double> &priceSumRange() { return _priceSumRange; }
    const RangeModel<QDateTime> &raasDateRange() const { return _raasDateRange; }
    void setRaasDateDays(const std::optional<QDate> &first, const std::optional<QDate> &last);
    void clearRaasDateRange() { _raasDateRange = {}; }
    int filterRevision() const { return _filterRevision; }

    const std::optional<ListReportModel> &listReport() const { return _listReport; }
    const ApiStatus<QString> &deleteStatus() const { return _deleteStatus; }
    const ApiStatus<FactorGroupDeleteOutcome> &deleteManyStatus() const { return _deleteManyStatus; }

    // --- operations ---
    // The list query (store order, the three ranges, no sort), pinned groups first. A failure
    // keeps the loaded groups and is reported through reloadFailed.
    void getAllGroups(const std::optional<QString> &title = std::nullopt);
    // The grid query (ranges, title search, the given sort or creation date), pinned first.
    void getFactorGroupGrid(std::optional<FactorGroupGridSortType> sortType = std::nullopt, bool ascending = true);
    // Pinned groups first in their loaded order, then the rest in their loaded order; running it
    // again on its own result changes nothing.
    void shiftUpPinnedGridItems();
    // Pins or unpins the group (the preference keeps pinning order) and reorders.
    void togglePin(const QString &uuid);
    // Copies the group with its rows and appends the copy; false on failure (nothing changes).
    bool copyGroup(const QString &uuid);
    // Soft-deletes the group with its rows; on success it leaves the list and the selection.
    void deleteFactorGroupById(const QString &uuid);
    // Soft-deletes the selected groups; those deleted leave the list, the others stay selected.
    void deleteManyFactorGroups();
    void factorsReport();
    void syncFilterState();

    // Selection.
    void toggleSelected(const QString &uuid);             // a tap in selection mode
    void setSelected(const QString &uuid, bool selected); // a row's check box
    void selectAll(bool selected);                        // the header check box
    void closeSelectedMode();

    // Ends the controller: loads that finish afterwards change nothing.
    void close() { _closed = true; }

public slots:
    // Driven by the workspace's synced-data revision: reload with the list query.
    void onSyncedDataRevisionChanged();

signals:
    void factorGroupsChanged();
    void isLoadingChanged(bool loading);
    void groupsStatusChanged();
    void groupCountChanged();
    void selectionChanged();
    void sortChanged();
    void filterRevisionChanged(int revision);
    void listReportChanged();
    void deleteStatusChanged();
    void deleteManyStatusChanged();
    // A reload failed; the groups shown before are kept.
    void reloadFailed(const QString &message);

private:
    void setGroups(std::vector<FactorGroupListModel> groups);
    void setLoading(bool loading);
    void recountSelection();
    FactorGroupListModel *mutableGroup(const QString &uuid);
    void removeGroups(const QStringList &uuids);

    FactorGroupListRepository _repository;
    QList<FactorGroupListModel> _factorGroups;
    QHash<QString, int> _loadRank; // position of each group in the last load; copies after
    bool _isLoading = true;
    ApiStatus<int> _groupsStatus;
    std::optional<int> _groupCount;
    bool _isSelectMode = false;
    bool _isAllSelected = false;
    int _selectedCount = 0;
    QString _searchText;
    QString _titleSearchText;
    QString _loadedSearchText;
    std::optional<FactorGroupGridSortType> _gridSortType;
    bool _isSortingAscending = true;
    std::optional<FactorGroupGridSortType> _shownSortType;
    bool _shownAscending = true;
    RangeModel<qint64> _factorCountRange;
    RangeModel<QDateTime> _raasDateRange;
    RangeModel<double> _priceSumRange;
    int _filterRevision = 0;
    std::optional<ListReportModel> _listReport;
    ApiStatus<QString> _deleteStatus;
    ApiStatus<FactorGroupDeleteOutcome> _deleteManyStatus;
    bool _closed = false;
};

} // namespace korvel
