#pragma once
// The table of the cheque group list page over the kit's AppGrid: nine columns with sort toggles,
// the title search, the range filters and the select-all box; one row per group of the list
// controller, rebuilt in one model reset whenever the list changes; a click on a cell acts by the
// group's uuid (the selection box, the raas cell's date/days flip, copying the total, the action
// menu, or the row's details); the column layout is kept in the preferences.
#include "_zv_shared/grid/app_grid.h"
#include "_zv_shared/grid/app_grid_layout.h"
#include "calculators/cheque_raas_calculator.h"
#include "group_list/group_list_grid_base.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace korvel {

class ChequeGroupListController;

// What a row asks its page to do, always for a group uuid.
struct ChequeGroupRowActions {
    std::function<void(const QString &uuid)> details; // a tap on the row
    std::function<void(const QString &uuid)> edit;
    std::function<void(const QString &uuid)> print;
    std::function<void(const QString &uuid)> remove;
    std::function<void(const QString &uuid)> share;
};

// The stored layout of the cheque group grid ("chequeColumnsOrder"), checked when read: unknown
// fields, repeated fields and widths outside the sane range are dropped, missing fields take their
// default place and width, only the number and title columns may be frozen (the actions column is
// always frozen at the end). The default is written on the first read.
class ChequeGridLayoutStore : public AppGridLayoutStore {
public:
    explicit ChequeGridLayoutStore(std::function<double()> windowWidth) : _windowWidth(std::move(windowWidth)) {}
    std::optional<QString> load(const QString &key) const override;
    void save(const QString &key, const QString &json) override;

    static const QStringList &fields();
    static double minWidth(const QString &field);
    // The width the default fractions are taken of so that the columns, none below its minimum,
    // add up to `available`.
    static double fittingWindowWidth(double available);
    static constexpr double maxWidth = 4000;
    // The layout made sound from whatever text was stored.
    static AppGridColumnLayout sanitize(const QString &stored, double windowWidth);

private:
    std::function<double()> _windowWidth;
};

class ChequeGroupGrid : public GroupListGridBase {
    Q_OBJECT
public:
    ChequeGroupGrid(ChequeGroupListController *controller, ChequeGroupRowActions actions, QWidget *parent = nullptr);

    AppGrid *grid() const { return _grid; }
    // The uuid of the group shown at a source row.
    QString uuidAt(int sourceRow) const;
    // Runs what a click on a cell of a group does (tests and the grid's own click handler); part
    // names the icon or box of the cell under the pointer, empty for the rest of the cell.
    void tapCell(const QString &uuid, const QString &field, const QString &part = {});
    // The action menu of a group (the actions cell and the right click share it).
    QMenu *openActionMenu(const QString &uuid, const QPoint &globalPos);
    QPointer<QMenu> lastActionMenu() const { return _actionMenu; }
    bool showsRaasAsDays(const QString &uuid) const { return _raasAsDays.contains(uuid); }

    static constexpr int titleSearchDelayMs = 100;

private:
    void buildColumns();
    // Works out every group's raas again and resets the rows.
    void rebuildRows() override;
    // Resets the rows over the raas already worked out (a flag or a cell's look changed).
    void resetRows() override;
    void reloadWithRange();
    void setTitleSearch(const QString &text);

    ChequeGroupListController *_controller;
    ChequeGroupRowActions _actions;
    AppGrid *_grid = nullptr;
    QStringList _fields; // model column order
    QSet<QString> _raasAsDays;
    // The raas of every listed group, in list order, worked out once per rebuild of the rows.
    std::vector<ChequeRaasCalculator> _raas;
    QDate _today;
    QTimer _searchDebounce;
    QString _pendingSearch;
    std::shared_ptr<AppGridFlag> _selectAll = std::make_shared<AppGridFlag>(false);
    QPointer<QMenu> _actionMenu;
};

} // namespace korvel
