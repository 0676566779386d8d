#pragma once
// Home page 0: the user's cheque groups in the grid, with the list's app bar (normal and selection
// mode), the filter chips and the entry points to add, view, edit, print and delete a group. Every
// action names its group by uuid; after the add or edit flow the grid reloads and the saved group's
// details open, found by its uuid wherever the reload put it.
#include "group_list/group_list_page.h"

#include <QPointer>
#include <QWidget>

namespace korvel {

class ChequeGroupListController;
class ChequeGroupGrid;
class ChequeGroupFilterChipsBar;
class CustomAppBar;
class ModalRoute;

class ChequeGroupListScreen final : public GroupListPage<ChequeGroupListController> {
    Q_OBJECT
public:
    explicit ChequeGroupListScreen(QWidget *parent = nullptr);
    // Puts the page in home page 0.
    static void registerPage();

    ChequeGroupGrid *grid() const { return _grid; }
    ChequeGroupFilterChipsBar *chips() const { return _chips; }
    QWidget *appBar() const { return _appBarHost; }

    // The page's actions, by group uuid.
    void onAddNewCheque();
    ModalRoute *showDetails(const QString &uuid);
    void onEdit(const QString &uuid);
    void onPrint(const QString &uuid);
    ModalRoute *onDelete(const QString &uuid);
    void onShare(const QString &uuid);
    ModalRoute *openSort();
    void printSelected();
    ModalRoute *showReport();
    ModalRoute *deleteSelected();
    // Escape in selection mode: leave it and reload.
    bool leaveSelectionMode();

    static QString printRouteName() { return QStringLiteral("/templateList"); }

private:
    void rebuildAppBar();
    ChequeGroupGrid *_grid = nullptr;
    ChequeGroupFilterChipsBar *_chips = nullptr;
    QWidget *_appBarHost = nullptr;
    CustomAppBar *_appBar = nullptr;
};

} // namespace korvel
