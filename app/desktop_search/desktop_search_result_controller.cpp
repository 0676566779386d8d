/*
 * Loads the results page's two lists one after the other from the repository and emits
 * stateChanged at each change of loading or error, so the screen rebuilds. A cheque failure stops
 * before the invoice query and also emits chequeLoadFailed with the message.
 */
#include "desktop_search/desktop_search_result_controller.h"

namespace korvel {

DesktopSearchResultController::DesktopSearchResultController(QString text, QObject *parent)
    : QObject(parent), searchText(std::move(text))
{
}

void DesktopSearchResultController::getCheques()
{
    _loading = true;
    _error = false;
    emit stateChanged();
    auto result = repository.getAllChequeGroups(true, searchText);
    if (result.isFailure()) {
        _error = true;
        _loading = false;
        emit stateChanged();
        emit chequeLoadFailed(result.failure().message());
        return;
    }
    // On success the invoice query follows at once, and _loading stays true between the two loads.
    _cheques = result.value();
    getFactors();
}

void DesktopSearchResultController::getFactors()
{
    _loading = true;
    _error = false;
    emit stateChanged();
    auto result = repository.getAllFactorGroups(true, searchText);
    if (result.isFailure()) {
        _loading = false;
        _error = true;
        emit stateChanged();
        return;
    }
    _loading = false;
    _factors = result.value();
    emit stateChanged();
}

} // namespace korvel
