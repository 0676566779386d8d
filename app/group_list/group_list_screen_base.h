#pragma once
// The body of a group list page, alike for cheque and invoice groups: the app bar, the filter chips
// and, filling the rest, a spinner while the list loads or the grid otherwise; the title-bar search
// text bound to the list's search; the kind's "new" hot key; Escape in selection mode leaving it
// and reloading; failures of the list as error toasts; and the page's actions, each naming its
// group by uuid: add and edit (behind their permissions; after the flow the grid reloads and the
// saved group's details open, found by uuid wherever the reload put it), a tap (ticks the group in
// selection mode, otherwise opens its details), print one or the ticked groups, the report of the
// ticked groups, delete one or the ticked groups, and the sort control.
//
// What a kind gives (GroupListScreenKind and the hooks below): its routes, permissions, hot key and
// print categories; its details sheet, sort control and delete dialogs; the report title; the
// grid's default reload; and whether a left add flow reloads the grid all the same.
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "factor_group/factor_group_list_controller.h"
#include "group_list/group_list_page.h"

#include <QStringList>

namespace korvel {

class ModalRoute;

struct GroupListScreenKind {
    QString addRoute;          // "/addCheques", "/addFactor"
    QString editRoute;         // "/editCheques", "/editFactor"
    QString editParam;         // the edit route's group id parameter
    QString addPermission;
    QString editPermission;
    QString newHotKey;         // the add action's hot-key id
    QString printCategory;     // the template category of one group
    QString printListCategory; // the template category of the ticked groups
};

template <typename Controller>
class GroupListScreenBase : public GroupListPage<Controller> {
public:
    using Model = typename Controller::Model;

    // The template list route that prints groups.
    static QString printRouteName() { return QStringLiteral("/templateList"); }

    void onAdd();
    void onEdit(const QString &uuid);
    // In selection mode ticks or unticks the group and opens nothing; otherwise its details.
    ModalRoute *onTap(const QString &uuid);
    ModalRoute *openDetails(const QString &uuid);
    void onPrint(const QString &uuid);
    ModalRoute *onDelete(const QString &uuid);
    ModalRoute *openSort();
    void printSelected();
    ModalRoute *showReport();
    ModalRoute *deleteSelected();
    // Escape in selection mode: leave it and reload; false (nothing done) outside it.
    bool leaveSelectionMode();

protected:
    GroupListScreenBase(GroupListScreenKind kind, QWidget *parent);
    // Lays the page out and starts the first load; the derived class calls it once its views are made.
    void buildBody(QWidget *appBar, QWidget *chips, QWidget *grid);

    virtual QWidget *detailsSheet(const Model &group) = 0;
    virtual QWidget *sortControl() = 0;
    virtual QWidget *deleteDialog(const Model &group) = 0;
    virtual QWidget *deleteManyDialog(const QStringList &ids) = 0;
    virtual QString reportTitle() const = 0;
    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString &text) = 0;
    // The grid in its default order (no sort key, ascending).
    virtual void reloadGrid() = 0;
    // The cheque list reloads its grid after the add flow even when nothing was saved.
    virtual bool reloadsAfterLeftAdd() const { return false; }

private:
    void afterFlow(const QVariant &result, bool reloadWithoutResult);
    const GroupListScreenKind _kind;
};

extern template class GroupListScreenBase<ChequeGroupListController>;
extern template class GroupListScreenBase<FactorGroupListController>;

} // namespace korvel
