#pragma once
// The header of one AppGrid column: sort toggle, select-all check box, title and menu button on
// one line, then the caller's search control and the search field.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "_zv_shared/grid/app_grid_column.h"

namespace korvel {

class AppTextField;

class AppGridHeaderCell : public QWidget {
public:
    static constexpr int titleLineHeight = 35;
    static constexpr int controlHeight = 48;

    AppGridHeaderCell(AppGridColumnPtr column, QWidget *parent = nullptr);

    const AppGridColumnPtr &column() const { return _column; }
    QToolButton *sortButton() const { return _sort; }
    QAbstractButton *selectAllBox() const { return _selectAll; }
    QLabel *titleLabel() const { return _title; }
    QToolButton *menuButton() const { return _menu; }
    QLineEdit *searchField() const;
    AppTextField *searchBox() const { return _search; }
    // "SortAscending" or "SortDescending", the icon the toggle shows.
    QString sortIconName() const;

    // Marks this column as the one the rows are sorted by (title and toggle in the accent colour,
    // the toggle showing the direction), or clears the mark.
    void setSortIndicator(bool active, bool ascending);
    bool isSortIndicated() const { return _sortActive; }

    void setShowDivider(bool show);
    void refreshColors();
    // The width the cell needs to show its controls and its whole title.
    int neededWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateSortIcon();
    void placeMenuButton();
    void fitTitle();

    AppGridColumnPtr _column;
    QToolButton *_sort = nullptr;
    QAbstractButton *_selectAll = nullptr; // an AppCheckBox
    QLabel *_title = nullptr;
    QToolButton *_menu = nullptr;
    AppTextField *_search = nullptr;
    bool _showDivider = true;
    bool _sortActive = false;
};

// A header view that places one AppGridHeaderCell over each of its sections and keeps them in
// place while sections move, resize or scroll.
class AppGridHeaderView : public QHeaderView {
public:
    static constexpr int headerHeight = 104;

    explicit AppGridHeaderView(QWidget *parent = nullptr);

    void setCell(int logical, AppGridHeaderCell *cell);
    void takeCell(int logical);
    void clearCells();
    void placeCells();
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    QHash<int, QPointer<AppGridHeaderCell>> _cells;
};

} // namespace korvel
