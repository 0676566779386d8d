#pragma once
// Home page 1: the invoice groups. The app bar (title with the group count, or the selection
// count with its options), the filter chips, the grid, and the page's actions: add and edit a
// group (behind the permission guard), open a group's details, print, summarise and delete the
// selection. All state lives in the registered FactorGroupListController.
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include "factor_group/factor_group_list_controller.h"
#include "group_list/group_list_page.h"

namespace korvel {

class AppButton;
class CustomAppBar;
class FactorGroupGrid;
class ModalRoute;

// The shared print entry of the invoice groups: the template list of the category with the
// groups' uuids, through the global print entry (which asks the print permission).
class FactorGroupPrint {
public:
    static inline const QString templateListRoute = QStringLiteral("/templateList");
    static void print(const QString &category, const QStringList &ids);
};

class FactorGroupListAppbar : public QWidget {
    Q_OBJECT
public:
    FactorGroupListAppbar(FactorGroupListController *controller, std::function<void()> onAdd,
                          std::function<void()> onSort, std::function<void()> onPrint, std::function<void()> onReport,
                          std::function<void()> onDelete, QWidget *parent = nullptr);
    CustomAppBar *bar() const { return _bar; }
    QString titleText() const;
    QString countText() const;
    void rebuild();

private:
    FactorGroupListController *_c;
    std::function<void()> _onAdd, _onSort, _onPrint, _onReport, _onDelete;
    CustomAppBar *_bar = nullptr;
};

class FactorGroupFilterChipsBar : public QWidget {
    Q_OBJECT
public:
    explicit FactorGroupFilterChipsBar(FactorGroupListController *controller, QWidget *parent = nullptr);
    // The chips in order, by key ("raasDate", "factorCount", "priceSum") with their labels.
    QList<QPair<QString, QString>> chips() const { return _chips; }
    void remove(const QString &key);
    void rebuild();
    static QString rangeText(const std::optional<QString> &from, const std::optional<QString> &to);

private:
    FactorGroupListController *_c;
    QList<QPair<QString, QString>> _chips;
};

class DesktopSortFactorGroupWidget : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSortFactorGroupWidget(FactorGroupListController *controller, QWidget *parent = nullptr);
    void choose(FactorGroupGridSortType type);
    void chooseAscending(bool ascending);
    void submit();
    void cancel();
    static QString sortText(FactorGroupGridSortType type);

private:
    void restyle();
    FactorGroupListController *_c;
    QList<QPair<FactorGroupGridSortType, AppButton *>> _tiles;
    AppButton *_asc = nullptr;
    AppButton *_desc = nullptr;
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

class FactorGroupListScreen final : public GroupListPage<FactorGroupListController> {
    Q_OBJECT
public:
    explicit FactorGroupListScreen(QWidget *parent = nullptr);
    FactorGroupListAppbar *appBar() const { return _appBar; }
    FactorGroupFilterChipsBar *chipsBar() const { return _chips; }
    FactorGroupGrid *grid() const { return _grid; }

    void onAddNewFactor();
    void onEdit(const QString &uuid);
    // Selection mode: select or deselect; otherwise the group's details.
    void onTap(const QString &uuid);
    ModalRoute *openDetails(const QString &uuid);
    ModalRoute *openDeleteDialog(const QString &uuid);
    ModalRoute *openDeleteManyDialog();
    ModalRoute *openSortDialog();
    ModalRoute *openReport();
    void printSelection();
    // Escape or back in selection mode.
    void leaveSelectMode();

private:
    void afterSave(const QVariant &result);
    FactorGroupListController *const _c; // the page's controller, as the views here name it
    FactorGroupListAppbar *_appBar = nullptr;
    FactorGroupFilterChipsBar *_chips = nullptr;
    FactorGroupGrid *_grid = nullptr;
    QStackedWidget *_stack = nullptr;
};

} // namespace korvel
