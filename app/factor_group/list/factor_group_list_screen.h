#pragma once
// Home page 1: the invoice groups. The app bar (title with the group count, or the selection
// count with its options), the filter chips, the grid, and the page's actions: add and edit a
// group (behind the permission guard), open a group's details, print, summarise and delete the
// selection. The body and the actions are the group lists' shared ones; this page names the
// invoice routes, permissions and views. All state lives in the page's FactorGroupListController.
#include "factor_group/factor_group_list_controller.h"
#include "group_list/group_filter_chips_bar.h"
#include "group_list/group_list_app_bar.h"
#include "group_list/group_list_screen_base.h"
#include "group_list/group_sort_widget.h"

namespace korvel {

class FactorGroupGrid;

// The app bar of the invoice group list: the shared bar with the title S.factorHead, the count as
// S.factorGroupCountWithValue and the S.addNewFactor button on the hot key factor_group_new.
class FactorGroupListAppbar final : public GroupListAppBar<FactorGroupListController> {
    Q_OBJECT
public:
    FactorGroupListAppbar(FactorGroupListController *controller, GroupListAppBarActions actions, QWidget *parent = nullptr);

protected:
    QString listTitle() const override;
    QString countText(int count) const override;
    QString addText() const override;
    QString addHotKey() const override { return QStringLiteral("factor_group_new"); }
    QString addObjectName() const override { return QStringLiteral("addNewFactor"); }
};

// The filter chips of the invoice group list, keyed "raasDate", "factorCount" and "priceSum".
class FactorGroupFilterChipsBar final : public GroupFilterChipsBarBase {
    Q_OBJECT
public:
    explicit FactorGroupFilterChipsBar(FactorGroupListController *controller, QWidget *parent = nullptr);

protected:
    QList<Chip> activeChips() const override;
    QString chipObjectName(const QString &key) const override { return QStringLiteral("chip_") + key; }
    void reloadAfterRemove() override;

private:
    FactorGroupListController *_c;
};

// The sort control of the invoice group grid over the six keys of FactorGroupGridSortType.
class DesktopSortFactorGroupWidget final : public GroupSortWidgetBase {
    Q_OBJECT
public:
    explicit DesktopSortFactorGroupWidget(FactorGroupListController *controller, QWidget *parent = nullptr);
    // FactorGroupGridSortType.getText.
    static QString sortText(FactorGroupGridSortType type);

protected:
    QList<Key> keys() const override;
    std::optional<int> chosenKey() const override;
    void setChosenKey(std::optional<int> key) override;
    bool ascending() const override { return _c->isSortingAscending(); }
    void setAscending(bool ascending) override { _c->setSortingAscending(ascending); }
    void reloadGrid(bool submitted) override;
    bool radioTiles() const override { return true; }

private:
    FactorGroupListController *_c;
};

class DeleteManyFactorGroupDialog : public QWidget {
    Q_OBJECT
public:
    DeleteManyFactorGroupDialog(FactorGroupListController *controller, QWidget *parent = nullptr);
    static QString bodyText(int count);
    void submit();

private:
    FactorGroupListController *_c;
};

class FactorGroupListScreen final : public GroupListScreenBase<FactorGroupListController> {
    Q_OBJECT
public:
    explicit FactorGroupListScreen(QWidget *parent = nullptr);
    FactorGroupListAppbar *appBar() const { return _appBar; }
    FactorGroupFilterChipsBar *chipsBar() const { return _chips; }
    FactorGroupGrid *grid() const { return _grid; }

    void onAddNewFactor() { onAdd(); }
    ModalRoute *openDeleteDialog(const QString &uuid) { return onDelete(uuid); }
    ModalRoute *openDeleteManyDialog() { return deleteSelected(); }
    ModalRoute *openSortDialog() { return openSort(); }
    ModalRoute *openReport() { return showReport(); }
    void printSelection() { printSelected(); }
    // Escape or back in selection mode.
    void leaveSelectMode() { leaveSelectionMode(); }

protected:
    QWidget *detailsSheet(const Model &group) override;
    QWidget *sortControl() override;
    QWidget *deleteDialog(const Model &group) override;
    QWidget *deleteManyDialog(const QStringList &ids) override;
    QString reportTitle() const override;
    QString searchText() const override { return _controller->searchText(); }
    void setSearchText(const QString &text) override { _controller->setSearchText(text); }
    void reloadGrid() override { _controller->getFactorGroupGrid(); }

private:
    FactorGroupListAppbar *_appBar = nullptr;
    FactorGroupFilterChipsBar *_chips = nullptr;
    FactorGroupGrid *_grid = nullptr;
};

} // namespace korvel
