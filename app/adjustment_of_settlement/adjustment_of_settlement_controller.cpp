/*
 * Holds the settlement page's state. Group lists are fetched from the repository in a synchronous
 * call. The full loads announce their progress as a status (loading, then success or failure) plus
 * a list signal. The grid reloads skip the status and report failure only through their return
 * value. Two optional selections are set from the loaded lists and can be re-read from the store.
 * A change of SyncedDataRevision triggers that re-read.
 */
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"

#include "sync/sync_status_service.h"

namespace korvel {

namespace {
// Empty text means no search, so the repository is not asked to match an empty string.
std::optional<QString> searchOrNone(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString firstMessage(const FailureModel &failure)
{
    // A failure with no messages yields an empty string.
    return failure.messages.isEmpty() ? QString() : failure.messages.first();
}
} // namespace

AdjustmentOfSettlementController::AdjustmentOfSettlementController(QObject *parent) : QObject(parent)
{
    // Groups another device changed arrive by sync: the slots show what is stored now.
    connect(SyncedDataRevision::instance(), &SyncedDataRevision::changed, this, [this] { refreshSelection(); });
}

void AdjustmentOfSettlementController::getAllChequeGroups()
{
    _chequeGroupsStatus = ApiStatus<ChequeGroups>::loading();
    emit chequeGroupsStatusChanged();
    auto result = repository.getAllChequeGroups(false, searchOrNone(chequeSearchController));
    if (result.isFailure()) {
        // Only the cheque load emits this extra signal, and it is emitted before the failure
        // status is published.
        emit chequeLoadFailed(firstMessage(result.failure()));
        _chequeGroupsStatus = ApiStatus<ChequeGroups>::failure(result.failure());
        emit chequeGroupsStatusChanged();
        return;
    }
    // The list signal comes before the success status, so whoever reacts to the status already
    // sees the new rows.
    _chequeGroups = result.value();
    emit chequeGroupsChanged();
    _chequeGroupsStatus = ApiStatus<ChequeGroups>::success(_chequeGroups);
    emit chequeGroupsStatusChanged();
}

void AdjustmentOfSettlementController::getAllFactorGroups()
{
    _factorGroupsStatus = ApiStatus<FactorGroups>::loading();
    emit factorGroupsStatusChanged();
    auto result = repository.getAllFactorGroups(false, searchOrNone(factorSearchController));
    if (result.isFailure()) {
        _factorGroupsStatus = ApiStatus<FactorGroups>::failure(result.failure());
        emit factorGroupsStatusChanged();
        return;
    }
    _factorGroups = result.value();
    emit factorGroupsChanged();
    _factorGroupsStatus = ApiStatus<FactorGroups>::success(_factorGroups);
    emit factorGroupsStatusChanged();
}

bool AdjustmentOfSettlementController::getChequeGroupGrid(bool isSortingAscending,
                                                          std::optional<GridChequeGroupSortType> sortType)
{
    // The ranges are read anew on each call, so every reload uses the latest filter values
    // together with the title text.
    GridChequeGroupRanges ranges;
    ranges.offsetDateRange = chequeOffsetDateRange;
    ranges.raasDateRange = chequeRaasDateRange;
    ranges.priceSumRange = chequePriceSumRange;
    ranges.interestRange = chequeInterestRange;
    ranges.chequeCountRange = chequeCountRange;
    auto result = repository.getAllGridChequeGroups(chequeGridTitleController, sortType, isSortingAscending, ranges);
    // On failure neither the rows nor the status change, and no signal is emitted.
    if (result.isFailure())
        return false;
    _chequeGroups = result.value();
    emit chequeGroupsChanged();
    return true;
}

bool AdjustmentOfSettlementController::getFactorGroupGrid(bool isSortingAscending,
                                                          std::optional<FactorGroupGridSortType> sortType)
{
    auto result = repository.getAllGridFactorGroups(factorCountRange, isSortingAscending, factorPriceSumRange,
                                                    factorRaasDateRange, sortType, factorGridTitleController);
    if (result.isFailure())
        return false;
    _factorGroups = result.value();
    emit factorGroupsChanged();
    return true;
}

bool AdjustmentOfSettlementController::selectChequeGroup(const QString &uuid)
{
    // Searches only the groups loaded right now. The first match wins, so a duplicate id selects
    // the earlier row.
    for (const ChequeGroupListModel &g : _chequeGroups) {
        if (g.chequeGroupId == uuid) {
            setSelectedChequeGroup(g);
            return true;
        }
    }
    return false;
}

bool AdjustmentOfSettlementController::selectFactorGroup(const QString &uuid)
{
    for (const FactorGroupListModel &g : _factorGroups) {
        if (g.factorGroupId == uuid) {
            setSelectedFactorGroup(g);
            return true;
        }
    }
    return false;
}

void AdjustmentOfSettlementController::setSelectedChequeGroup(std::optional<ChequeGroupListModel> group)
{
    // Emits even when the new value equals the old one, so the slots are rebuilt every time.
    _selectedChequeGroup = std::move(group);
    emit selectionChanged();
}

void AdjustmentOfSettlementController::setSelectedFactorGroup(std::optional<FactorGroupListModel> group)
{
    _selectedFactorGroup = std::move(group);
    emit selectionChanged();
}

void AdjustmentOfSettlementController::refreshSelection()
{
    // At most one selectionChanged is emitted for both slots, and only when at least one read
    // succeeded.
    bool changed = false;
    if (_selectedChequeGroup) {
        const auto stored = repository.storedChequeGroup(_selectedChequeGroup->chequeGroupId);
        // A failed read keeps the previous value and does not count as a change.
        if (!stored.isFailure()) {
            _selectedChequeGroup = stored.value();
            changed = true;
        }
    }
    if (_selectedFactorGroup) {
        const auto stored = repository.storedFactorGroup(_selectedFactorGroup->factorGroupId);
        if (!stored.isFailure()) {
            _selectedFactorGroup = stored.value();
            changed = true;
        }
    }
    if (changed)
        emit selectionChanged();
}

} // namespace korvel
