#pragma once
// Everything the cheque group list page shows and does: the loaded groups in display order, the
// search texts, the grid's sort choice, the five filter ranges, the selection, the pinned-first
// order, the load and delete statuses and the report of a selection. Views read its fields and
// follow its signals; it never throws to them. Groups are always addressed by uuid, never by a
// remembered position, so a reload between opening and acting cannot hit another group.
#include "cheque_group/cheque_group_list/cheque_group_list_repository.h"
#include "model/list_report_model.h"
#include "shared/api_status.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace korvel {

class ChequeGroupListController : public QObject {
    Q_OBJECT
public:
    using GroupList = std::vector<ChequeGroupListModel>;

    explicit ChequeGroupListController(QObject *parent = nullptr);

    ChequeGroupListRepository repository;

    // Query settings, plain fields: the views set them and then reload.
    QString searchText;          // the list search (title-bar box; chips reload with it)
    QString gridTitleSearchText; // the grid's title-column filter
    RangeModel<QDateTime> offsetDateRange;
    RangeModel<QDateTime> raasDateRange;
    RangeModel<double> priceSumRange;
    RangeModel<double> interestRange;
    RangeModel<qint64> chequeCountRange;

    // Loads the list for the first time.
    void onInit();

    const GroupList &chequeGroups() const { return _groups; }
    bool isLoading() const { return _isLoading; }
    const ApiStatus<GroupList> &listStatus() const { return _listStatus; }
    std::optional<int> chequeGroupCount() const { return _chequeGroupCount; }
    bool isSelectionMode() const { return _isSelectionMode; }
    bool isAllSelected() const { return _isAllSelected; }
    int selectedCount() const { return _selectedCount; }
    const std::optional<ListReportModel> &listReport() const { return _listReport; }
    int filterRevision() const { return _filterRevision; }
    // The search text the shown list was loaded with (the list title or the grid title text);
    // blank when it was not searched. An empty list then means "nothing matches this".
    QString loadedSearchText() const { return _loadedSearchText; }
    std::optional<GridChequeGroupSortType> gridSortType() const { return _gridSortType; }
    bool isAscending() const { return _isAscending; }
    // The sort the listed groups were loaded in (none: the default order), for the grid's header.
    std::optional<GridChequeGroupSortType> shownSortType() const { return _shownSortType; }
    bool isShownAscending() const { return _shownAscending; }
    void setGridSortType(std::optional<GridChequeGroupSortType> type);
    void setAscending(bool ascending);
    const ApiStatus<QString> &deleteStatus() const { return _deleteStatus; }
    const ApiStatus<DeleteManyReport> &deleteManyStatus() const { return _deleteManyStatus; }

    int indexOf(const QString &groupId) const;
    const ChequeGroupListModel *groupById(const QString &groupId) const;
    // The ticked groups in list order.
    QStringList selectedIds() const;
    std::vector<ChequeGroupListModel> selectedGroups() const;

    // List load with the list ranges (raas, sum, count); a blank title searches nothing.
    bool getAllGroups(const std::optional<QString> &title = std::nullopt);
    // Grid load with the grid title text, the given sort and all five ranges, then pinned first.
    // A failure keeps the rows and is reported through errorRaised.
    bool getChequeGroupGrid(std::optional<GridChequeGroupSortType> sortType = std::nullopt, bool ascending = true);
    // Pinned groups to the top (in the reverse of their loaded order), then a rows reset.
    void shiftUpPinnedGridItems();
    bool copyGroup(const QString &groupId);
    // Deletes and, on success, takes the group out of the list in place.
    bool deleteGroup(const QString &groupId);
    // Deletes the groups, takes those deleted out of the list and leaves selection mode. A partial
    // result is a success whose report names the groups that failed.
    bool deleteMany(const QStringList &groupIds);
    void chequesReport();
    void syncFilterState();

    // Selection, by uuid.
    void setSelected(const QString &groupId, bool selected);
    void toggleSelected(const QString &groupId);
    void selectAll(bool selected);
    void closeSelectionMode();

    // Adds or removes the group from the pinned preference, then pinned first again.
    void togglePin(const QString &groupId);
    static QStringList pinnedIds();

public slots:
    // The workspace's synced-data revision changed: reload without a search text.
    void onSyncedDataRevisionChanged();

signals:
    void chequeGroupsReset();           // the whole list changed (reload, reorder): once per change
    void groupAppended(int index);      // a copy was added at the end
    void groupRemoved(int index, const QString &groupId);
    void groupChanged(const QString &groupId); // a flag (pin, selection) of one group changed
    void isLoadingChanged(bool loading);
    void listStatusChanged();
    void chequeGroupCountChanged();
    void selectionChanged();
    void listReportChanged();
    void filterRevisionChanged(int revision);
    void gridSortChanged();
    void deleteStatusChanged();
    void deleteManyStatusChanged();
    void errorRaised(const QString &message);

private:
    void replaceGroups(GroupList groups);
    void removeAt(int index);
    void recountSelection();
    void setCount();

    GroupList _groups;
    QString _loadedSearchText;
    bool _isLoading = true;
    ApiStatus<GroupList> _listStatus;
    std::optional<int> _chequeGroupCount;
    bool _isSelectionMode = false;
    bool _isAllSelected = false;
    int _selectedCount = 0;
    std::optional<ListReportModel> _listReport;
    int _filterRevision = 0;
    std::optional<GridChequeGroupSortType> _gridSortType;
    std::optional<GridChequeGroupSortType> _shownSortType;
    bool _shownAscending = true;
    bool _isAscending = true;
    ApiStatus<QString> _deleteStatus;
    ApiStatus<DeleteManyReport> _deleteManyStatus;
};

} // namespace korvel
