#pragma once
// Home page 0: the user's cheque groups in the grid, with the list's app bar (normal and selection
// mode), the filter chips and the entry points to add, view, edit, print, share and delete a group.
// The body and the actions are the group lists' shared ones; this page names the cheque routes,
// permissions and views, and keeps the cheque rows' share action.
#include "group_list/group_list_screen_base.h"

namespace korvel {

class ChequeGroupListController;
class ChequeGroupGrid;
class ChequeGroupFilterChipsBar;
class ChequeListGroupAppbar;

class ChequeGroupListScreen final : public GroupListScreenBase<ChequeGroupListController> {
    Q_OBJECT
public:
    explicit ChequeGroupListScreen(QWidget *parent = nullptr);
    // Puts the page in home page 0.
    static void registerPage();

    ChequeGroupGrid *grid() const { return _grid; }
    ChequeGroupFilterChipsBar *chips() const { return _chips; }
    ChequeListGroupAppbar *appBar() const { return _appBar; }

    void onAddNewCheque() { onAdd(); }
    // Ticks the group in selection mode, otherwise opens its details sheet.
    ModalRoute *showDetails(const QString &uuid) { return onTap(uuid); }
    // Copies the group's share text and says so.
    void onShare(const QString &uuid);

protected:
    QWidget *detailsSheet(const Model &group) override;
    QWidget *sortControl() override;
    QWidget *deleteDialog(const Model &group) override;
    QWidget *deleteManyDialog(const QStringList &ids) override;
    QString reportTitle() const override;
    QString searchText() const override;
    void setSearchText(const QString &text) override;
    void reloadGrid() override;
    bool reloadsAfterLeftAdd() const override { return true; }

private:
    ChequeGroupGrid *_grid = nullptr;
    ChequeGroupFilterChipsBar *_chips = nullptr;
    ChequeListGroupAppbar *_appBar = nullptr;
};

} // namespace korvel
