#pragma once
// The state of the settlement page: the two slots (one cheque group, one invoice group), and what
// the pickers show: the loaded groups of each kind, their load status, the search and title texts
// and the grid filter ranges. It lives as long as the page; a new one starts with both slots empty.
// Holds no widget: the pickers read its fields and follow its signals.
#include "adjustment_of_settlement/adjustment_of_settlement_repository.h"
#include "model/factor_group_grid_sort_type.h"
#include "model/grid_cheque_group_sort_type.h"
#include "model/range_model.h"
#include "shared/api_status.h"

#include <QDateTime>
#include <QObject>
#include <optional>
#include <vector>

namespace korvel {

class AdjustmentOfSettlementController : public QObject {
    Q_OBJECT
public:
    using ChequeGroups = std::vector<ChequeGroupListModel>;
    using FactorGroups = std::vector<FactorGroupListModel>;

    explicit AdjustmentOfSettlementController(QObject *parent = nullptr);

    AdjustmentOfSettlementRepository repository;

    // Texts the pickers type: the search of the full-window pickers and the grids' title filters.
    QString chequeSearchController;
    QString factorSearchController;
    QString chequeGridTitleController;
    QString factorGridTitleController;
    bool isSearching = false;

    // Grid filter ranges; they outlive a picker dialog and take part in every grid reload.
    RangeModel<QDateTime> chequeOffsetDateRange;
    RangeModel<QDateTime> chequeRaasDateRange;
    RangeModel<QDateTime> factorRaasDateRange;
    RangeModel<double> chequePriceSumRange;
    RangeModel<double> factorPriceSumRange;
    RangeModel<double> chequeInterestRange;
    RangeModel<qint64> chequeCountRange;
    RangeModel<qint64> factorCountRange;

    const ApiStatus<ChequeGroups> &chequeGroupsStatus() const { return _chequeGroupsStatus; }
    const ApiStatus<FactorGroups> &factorGroupsStatus() const { return _factorGroupsStatus; }
    const ChequeGroups &chequeGroups() const { return _chequeGroups; }
    const FactorGroups &factorGroups() const { return _factorGroups; }
    const std::optional<ChequeGroupListModel> &selectedChequeGroup() const { return _selectedChequeGroup; }
    const std::optional<FactorGroupListModel> &selectedFactorGroup() const { return _selectedFactorGroup; }
    bool canCalculate() const { return _selectedChequeGroup && _selectedFactorGroup; }

    // Full loads for the pickers, unsorted, filtered only by the search text. A failed cheque load
    // is also told by chequeLoadFailed (the page shows it as an error toast).
    void getAllChequeGroups();
    void getAllFactorGroups();
    // Grid reloads with the title text and every range; a failure keeps the rows as they were.
    bool getChequeGroupGrid(bool isSortingAscending = true, std::optional<GridChequeGroupSortType> sortType = std::nullopt);
    bool getFactorGroupGrid(bool isSortingAscending = true, std::optional<FactorGroupGridSortType> sortType = std::nullopt);

    // Choosing: the group of that uuid among the loaded ones; false when it is not among them.
    bool selectChequeGroup(const QString &uuid);
    bool selectFactorGroup(const QString &uuid);
    void setSelectedChequeGroup(std::optional<ChequeGroupListModel> group);
    void setSelectedFactorGroup(std::optional<FactorGroupListModel> group);

    // Reads the chosen groups again from the store: a group deleted meanwhile leaves its slot
    // empty, an edited one is replaced by its stored form. A failed read keeps the slot as it was.
    void refreshSelection();

signals:
    void chequeGroupsStatusChanged();
    void factorGroupsStatusChanged();
    void chequeGroupsChanged();
    void factorGroupsChanged();
    void selectionChanged();
    void chequeLoadFailed(const QString &message);

private:
    ApiStatus<ChequeGroups> _chequeGroupsStatus;
    ApiStatus<FactorGroups> _factorGroupsStatus;
    ChequeGroups _chequeGroups;
    FactorGroups _factorGroups;
    std::optional<ChequeGroupListModel> _selectedChequeGroup;
    std::optional<FactorGroupListModel> _selectedFactorGroup;
};

} // namespace korvel
