#pragma once
// The state of the search results page: the search text it was opened with, the matching cheque
// groups and invoice groups, and whether a load runs or the last one failed. The cheque groups
// load first, the invoice groups after them.
#include <QObject>
#include <vector>

#include "desktop_search/desktop_search_result_repository.h"

namespace korvel {

class DesktopSearchResultController : public QObject {
    Q_OBJECT
public:
    explicit DesktopSearchResultController(QString searchText, QObject *parent = nullptr);

    const QString searchText;
    DesktopSearchResultRepository repository;

    const std::vector<ChequeGroupListModel> &chequeGroups() const { return _cheques; }
    const std::vector<FactorGroupListModel> &factorGroups() const { return _factors; }
    bool loading() const { return _loading; }
    bool error() const { return _error; }

    void onInit() { getCheques(); }
    // Cheque groups, then on success the invoice groups.
    void getCheques();
    void getFactors();

signals:
    void stateChanged();
    void chequeLoadFailed(const QString &message);

private:
    std::vector<ChequeGroupListModel> _cheques;
    std::vector<FactorGroupListModel> _factors;
    bool _loading = false;
    bool _error = false;
};

} // namespace korvel
