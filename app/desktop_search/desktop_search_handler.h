#pragma once
// The title-bar search's results and what can be done with them: the two queries (cheque groups
// and invoice groups whose texts contain the query), the dropdown's content, and the actions on a
// result: its details sheet, edit, delete and print, each through the member permissions. The
// search results page uses the same actions.
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"
#include "shared/failure_model.h"

class QWidget;

namespace korvel {

class ModalRoute;

class DesktopSearchHandler : public QObject {
    Q_OBJECT
public:
    explicit DesktopSearchHandler(QObject *parent = nullptr);

    const std::vector<ChequeGroupListModel> &chequeGroups() const { return _cheques; }
    const std::vector<FactorGroupListModel> &factorGroups() const { return _factors; }
    void reset();

    // Both queries for the text; on success the lists are replaced, on failure they stay as they
    // were and the failure comes back.
    std::optional<FailureModel> search(const QString &query);

    // The dropdown body for the current lists: both headers with their counts and an entry per
    // group, the view-all button and the Enter hint. hide closes the dropdown.
    QWidget *buildResults(QWidget *context, const QString &shownQuery, const std::function<void()> &hide);
    // The full results page for the query.
    static void openAllResults(const QString &query);

    // Actions on one group (also those of the results page). afterChange runs once a group was
    // deleted or an edit was saved, with the group's uuid.
    using AfterChange = std::function<void(const QString &uuid)>;
    static ModalRoute *openChequeDetails(QWidget *context, const ChequeGroupListModel &group, AfterChange afterChange = {});
    static ModalRoute *openFactorDetails(QWidget *context, const FactorGroupListModel &group, AfterChange afterChange = {});
    static void onEdit(QWidget *context, const QString &uuid, AfterChange afterSave = {});
    static void onFactorEdit(QWidget *context, const QString &uuid, AfterChange afterSave = {});
    static ModalRoute *onDelete(QWidget *context, const ChequeGroupListModel &group, AfterChange afterDelete = {});
    static ModalRoute *onFactorDelete(QWidget *context, const FactorGroupListModel &group, AfterChange afterDelete = {});
    static bool onPrint(QWidget *context, const QString &uuid, bool cheque);

    // After a group changed from the search: pages that hold groups read them again.
    static void groupsChangedElsewhere();

private:
    std::vector<ChequeGroupListModel> _cheques;
    std::vector<FactorGroupListModel> _factors;
};

} // namespace korvel
