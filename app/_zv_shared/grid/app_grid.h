#pragma once
// AppGrid: the list grid of the cheque and invoice group screens and of the settlement choosers.
// A table over a model (fixed 60-pixel rows, 104-pixel header) with columns that can be moved,
// resized, hidden and frozen at the start or the end, a column menu, a right-click row menu,
// selection by one click and an empty view. Frozen columns live in their own side tables that
// share the model and scroll together with the body.
#include <QList>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

#include "_zv_shared/grid/app_grid_cell.h"
#include "_zv_shared/grid/app_grid_column.h"
#include "_zv_shared/grid/app_grid_layout.h"

namespace korvel {

class AppGridModel;
class AppGridHeaderView;
class AppGridHeaderCell;

struct AppGridRowMenuItem {
    QString text;
    std::function<void()> onTap;
    bool enabled = true;
    QString iconName; // a kit icon shown before the text
};

struct AppGridColumnMovedEvent {
    QString field;
    int oldPosition = 0; // among all columns, in display order
    int newPosition = 0;
};

struct AppGridEvent {
    enum class Kind { columnMoved, columnResized, columnFrozen, columnHidden, columnShown, columnFitted };
    Kind kind;
    QString field;
};

class AppGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int headerHeight = 104;
    static constexpr int margin = 8;
    static constexpr int startMargin = 16;
    static constexpr int cornerRadius = 12;
    // The scrolling body never gets narrower than this when columns are frozen.
    static constexpr double bodyMinWidth = 200;

    explicit AppGrid(QWidget *parent = nullptr);
    ~AppGrid() override;

    // Inputs from the caller.
    std::function<void(int row, const AppGridRow &record)> onRowSelected;
    std::function<void(const AppGridColumnMovedEvent &event)> onColumnsMoved;
    std::function<void(const AppGridEvent &event)> onGridEvent;
    std::function<QList<AppGridRowMenuItem>(int row)> rowMenuItems;
    std::function<void(AppGrid *stateManager)> onLoaded;
    std::function<QWidget *()> emptyView;
    // A click on a cell: the caller's row, the column's field and the cell's part under the pointer
    // ("check", a button's icon name, or empty for the rest of the cell).
    std::function<void(int sourceRow, const QString &field, const QString &part)> onCellTapped;

    // Keeps the column layout in the store under the key: applied to every new set of columns and
    // saved after every change the user makes.
    void setLayoutStore(std::shared_ptr<AppGridLayoutStore> store, QString key);

    // Columns in the caller's order; the stored layout (when there is one) reorders them.
    void setColumns(QList<AppGridColumnPtr> columns);
    // Replaces every row (one model reset; no widgets are built per row).
    void setRows(QVector<AppGridRow> rows);
    // Replaces every row (one model reset) with `count` rows built on demand by `build(index)`:
    // only the rows in sight are made. The builder must answer for every index below count until
    // the next reset.
    void setRowSource(int count, std::function<AppGridRow(int index)> build);
    int rowCount() const;
    const AppGridRow *row(int sourceRow) const;

    // Sorts the shown rows by a column's sort keys without touching the caller's row list.
    void sortBy(const QString &field, bool ascending);
    // The caller's row index shown at a position of the body, -1 when none.
    int sourceRowAt(int shownRow) const;

    // State manager operations.
    QList<AppGridColumnPtr> columns() const;             // display order
    AppGridColumnPtr column(const QString &field) const;
    int visibleColumnCount() const;
    double bodyWidth() const;                            // the width the grid gives its columns
    bool enoughFrozenColumnsWidth(double width) const;
    void freezeColumn(const QString &field, AppGridFrozen side);
    void hideColumn(const QString &field, bool hidden);
    void autoFitColumn(const QString &field);
    void moveColumn(const QString &field, int newPosition);
    void resizeColumn(const QString &field, double width);
    void showSetColumnsDialog();

    AppGridColumnLayout columnLayout() const;
    void applyColumnLayout(const AppGridColumnLayout &layout);

    // Parts, for screens and tests.
    QTableView *bodyView() const { return _views[1]; }
    QTableView *frozenStartView() const { return _views[0]; }
    QTableView *frozenEndView() const { return _views[2]; }
    QTableView *viewOf(const QString &field) const;
    AppGridHeaderCell *headerCell(const QString &field) const;
    QScrollBar *scrollBar() const { return _scrollBar; }
    QMenu *rowMenu() const { return _rowMenu; }
    QMenu *columnMenu() const { return _columnMenu; }
    QWidget *setColumnsDialog() const { return _setColumnsDialog; }
    QWidget *emptyViewWidget() const { return _emptyView; }
    void openColumnMenu(const QString &field, const QPoint &globalPos);

    // Where a cell, or one of its parts, is drawn: in the viewport of viewOf(field); empty when the
    // row or column is not shown.
    QRect cellRect(int sourceRow, const QString &field) const;
    QRect cellPartRect(int sourceRow, const QString &field, const QString &part) const;
    // Whether the cell's text is shown whole at the column's current width.
    bool cellTextFits(int sourceRow, const QString &field) const;
    // The action button under the pointer (its icon name), empty when none.
    QString hoveredPart() const { return _hoverIndex.isValid() ? _hoverPart : QString(); }
    QModelIndex hoveredIndex() const { return _hoverIndex; }
    // The column the rows are sorted by, shown in its header with the direction; empty for none.
    void setSortIndicator(const QString &field, bool ascending);
    QString sortIndicatorField() const { return _sortField; }
    // The cell of a row in a model index of any of the grid's views.
    static const AppGridCell *cellOf(const AppGridModel *model, const QModelIndex &index);

    // The background colour a row of the body is drawn with.
    QColor rowBackground(int shownRow) const;

signals:
    void columnLayoutChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *makeView(int side);
    void rebuildHeaders();
    void relayout();
    void applyOrderToHeaders();
    void applyWidthsToHeaders();
    void updateEmptyView();
    void placeEmptyView();
    void userMovedSection(int side, int logical, int oldVisual, int newVisual);
    void userResizedSection(int side, int logical, int oldSize, int newSize);
    void openRowMenu(QTableView *view, const QPoint &pos);
    void rowClicked(QTableView *view, const QModelIndex &index);
    void layoutChangedByUser(AppGridEvent::Kind kind, const QString &field);
    void saveLayout();
    void applyMargins();
    void styleScrollBar();
    int sideOf(const AppGridColumn &column) const;
    double neededWidth(int logical) const;
    void refitAfterRows();
    QList<int> visibleInSide(int side) const; // logical columns in display order

    AppGridModel *_model = nullptr;
    QSortFilterProxyModel *_proxy = nullptr;
    QTableView *_views[3] = {nullptr, nullptr, nullptr};
    AppGridHeaderView *_headers[3] = {nullptr, nullptr, nullptr};
    QScrollBar *_scrollBar = nullptr;
    QWidget *_body = nullptr;
    QList<int> _order; // logical column indices in display order
    QList<AppGridHeaderCell *> _cells;
    QPointer<QMenu> _rowMenu;
    QPointer<QMenu> _columnMenu;
    QPointer<QWidget> _setColumnsDialog;
    QPointer<QWidget> _emptyView;
    std::shared_ptr<AppGridLayoutStore> _store;
    QString _storeKey;
    bool _loaded = false;
    int _syncing = 0; // > 0 while the grid itself moves or resizes sections
    QPoint _releasePos; // where the last click ended, in its viewport
    QString _sortField;
    bool _sortAscending = true;
    // The action button under the pointer, drawn with a hover ring.
    QPersistentModelIndex _hoverIndex;
    QString _hoverPart;
};

} // namespace korvel
