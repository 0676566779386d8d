/*
 * Shows a table as three QTableViews over one sort proxy: columns frozen at the start, the
 * scrolling body, and columns frozen at the end. Every view carries every logical column and hides
 * those of the other sides. Order lives in _order, while widths and hidden and frozen state live
 * in the model's column objects. relayout is the central step that assigns columns to sides, fits
 * widths and places header cells. User moves and resizes come in from the header views, where
 * _syncing filters out the grid's own header changes, and they end in callbacks,
 * columnLayoutChanged and a save to the optional layout store. One outer scroll bar keeps the
 * three views at the same vertical offset.
 */
#include "_zv_shared/grid/app_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/grid/app_grid_cell_painter.h"
#include "_zv_shared/grid/app_grid_colors.h"
#include "_zv_shared/grid/app_grid_header.h"
#include "_zv_shared/grid/app_grid_model.h"
#include "_zv_shared/grid/app_grid_sort_proxy.h"
#include "_zv_shared/grid/grid_menu_delegate.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// Indices into _views and _headers. They are laid out in this order, which the body's layout
// direction mirrors.
constexpr int kSideStart = 0;
constexpr int kSideBody = 1;
constexpr int kSideEnd = 2;

// Draws a cell: the row's background by its flags and a line under the row, then the cell in its
// look with a margin of 4 (6 at the sides).
class AppGridCellDelegate : public QStyledItemDelegate {
public:
    // Keeps the source model and the grid, and asks the grid which cell is hovered.
    AppGridCellDelegate(const AppGridModel *model, const AppGrid *grid, QObject *parent)
        : QStyledItemDelegate(parent), _model(model), _grid(grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppGridColors colors = AppGridColors::current();
        // The row look comes from the model through RowLookRole. Anything other than selected or
        // pinned gets the plain background.
        const auto look = AppGridRowLook(index.data(AppGridModel::RowLookRole).toInt());
        QColor bg = colors.background;
        if (look == AppGridRowLook::selected)
            bg = colors.selectedRow();
        else if (look == AppGridRowLook::pinned)
            bg = colors.surfaceVariant;
        painter->save();
        // A selected row is filled with the plain background first, so a translucent selected
        // colour lies over that background and not over earlier paint.
        if (look == AppGridRowLook::selected)
            painter->fillRect(option.rect, colors.background);
        painter->fillRect(option.rect, bg);
        painter->setPen(colors.border);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
        if (const AppGridCell *cell = AppGrid::cellOf(_model, index)) {
            // Only the hovered cell gets a part name, so at most one cell shows a hover ring.
            const bool hovered = _grid->hoveredIndex().isValid() && _grid->hoveredIndex() == index;
            AppGridCellPainter::paint(painter, *cell, option.rect, option.direction == Qt::RightToLeft, option.font, colors,
                                      hovered ? _grid->hoveredPart() : QString());
        }
    }

private:
    const AppGridModel *_model;
    const AppGrid *_grid;
};

} // namespace

AppGrid::AppGrid(QWidget *parent) : QWidget(parent)
{
    // The views show the proxy, while cells and rows are looked up in the source model after
    // mapToSource.
    _model = new AppGridModel(this);
    _proxy = new AppGridSortProxy(this);
    _proxy->setSourceModel(_model);

    // The frame keeps the scroll bar at the right edge in both reading directions; only the body
    // follows the language.
    auto *frame = new QWidget(this);
    frame->setLayoutDirection(Qt::LeftToRight);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->setSpacing(0);

    _body = new QWidget(frame);
    // The body takes the grid's current direction here, and changeEvent copies any later change.
    _body->setLayoutDirection(layoutDirection());
    auto *bodyLayout = new QHBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // Only the body stretches; relayout gives the frozen views fixed widths.
    for (int side = 0; side < 3; ++side) {
        _views[side] = makeView(side);
        bodyLayout->addWidget(_views[side], side == kSideBody ? 1 : 0);
    }
    frameLayout->addWidget(_body, 1);

    auto *barColumn = new QVBoxLayout;
    // The top margin of headerHeight starts the bar below the header, level with the rows.
    barColumn->setContentsMargins(0, headerHeight, 0, 0);
    _scrollBar = new QScrollBar(Qt::Vertical, frame);
    barColumn->addWidget(_scrollBar);
    frameLayout->addLayout(barColumn);

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->addWidget(frame);
    applyMargins();

    // One scroll position for the body and both frozen sides.
    QScrollBar *bodyBar = _views[kSideBody]->verticalScrollBar();
    // Bound to the outer bar, not to the grid: the body's range still changes while the grid's
    // children are torn down, after the grid itself has ceased to be one.
    QScrollBar *outerBar = _scrollBar;
    connect(bodyBar, &QScrollBar::rangeChanged, outerBar, [outerBar, bodyBar](int min, int max) {
        // Copies the body's range and steps, and hides the bar when there is nothing to scroll.
        outerBar->setRange(min, max);
        outerBar->setPageStep(bodyBar->pageStep());
        outerBar->setSingleStep(bodyBar->singleStep());
        outerBar->setVisible(max > min);
    });
    // Setting each view emits valueChanged back into setValue on this bar. That stops at once,
    // because a slider does not signal an unchanged value.
    connect(_scrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        for (QTableView *view : _views)
            view->verticalScrollBar()->setValue(v);
    });
    // A wheel or keyboard scroll in any view moves the outer bar, which then moves the other two.
    for (QTableView *view : _views)
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, _scrollBar, &QScrollBar::setValue);
    // Hidden until the body first reports a range with room to scroll.
    _scrollBar->setVisible(false);

    styleScrollBar();
    // A theme change repaints every part of the grid in the new colours.
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, [this] {
        styleScrollBar();
        for (auto *cell : _cells)
            cell->refreshColors();
        for (QTableView *view : _views) {
            view->viewport()->update();
            view->horizontalHeader()->viewport()->update();
        }
        update();
    });
}

AppGrid::~AppGrid()
{
    // A resize still waiting for its debounced save is written now.
    if (property("pendingSave").toBool())
        saveLayout();
}

QTableView *AppGrid::makeView(int side)
{
    // All three views share the proxy, so one sort reorders them together. Each view has its own
    // header and delegate.
    auto *view = new QTableView(_body);
    view->setObjectName(side == kSideStart ? "frozenStart" : side == kSideEnd ? "frozenEnd" : "body");
    auto *header = new AppGridHeaderView(view);
    _headers[side] = header;
    view->setHorizontalHeader(header);
    view->setModel(_proxy);
    view->setItemDelegate(new AppGridCellDelegate(_model, this, view));
    view->viewport()->setMouseTracking(true);
    // The grid filters viewport events to track hover and to keep the pointer position that
    // rowClicked uses to find the tapped part.
    view->viewport()->installEventFilter(this);
    view->verticalHeader()->hide();
    // Fixed, equal row heights keep the rows of the three views in line.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(rowHeight);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(true);
    // Per-pixel scrolling makes the shared scroll value mean the same offset in every view.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Vertical bars are off because the outer bar stands in for them. Only the body may show a
    // horizontal bar.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(side == kSideBody ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->setWordWrap(false);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Frozen views start hidden, and relayout shows them once they have columns.
    if (side != kSideBody)
        view->hide();
    connect(view, &QTableView::customContextMenuRequested, this,
            [this, view](const QPoint &pos) { openRowMenu(view, pos); });
    connect(view, &QTableView::clicked, this, [this, view](const QModelIndex &index) { rowClicked(view, index); });
    // Each connection carries its side, so a user move or resize is read back from the header it
    // happened in.
    connect(header, &QHeaderView::sectionMoved, this, [this, side](int logical, int from, int to) {
        userMovedSection(side, logical, from, to);
    });
    connect(header, &QHeaderView::sectionResized, this, [this, side](int logical, int from, int to) {
        userResizedSection(side, logical, from, to);
    });
    // Header cells are child widgets, so they are re-placed whenever the view scrolls sideways.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, header, [header] { header->placeCells(); });
    return view;
}

// A thin bar in the theme's colours instead of the platform's.
void AppGrid::styleScrollBar()
{
    // The handle is the placeholder colour at alpha 140, written as #AARRGGBB for the stylesheet.
    const AppGridColors c = AppGridColors::current();
    QColor handle = c.placeholder;
    handle.setAlpha(140);
    _scrollBar->setStyleSheet(QStringLiteral("QScrollBar:vertical{background:transparent;width:10px;margin:0 2px 0 2px;}"
                                             "QScrollBar::handle:vertical{background:%1;border-radius:3px;min-height:32px;}"
                                             "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                                             "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
                                  .arg(handle.name(QColor::HexArgb)));
}

void AppGrid::applyMargins()
{
    // startMargin goes on the reading start side: the right in right-to-left, the left otherwise.
    // Nothing happens before the outer layout exists.
    if (auto *l = layout()) {
        if (layoutDirection() == Qt::RightToLeft)
            l->setContentsMargins(margin, margin, startMargin, margin);
        else
            l->setContentsMargins(startMargin, margin, margin, margin);
    }
}

void AppGrid::setLayoutStore(std::shared_ptr<AppGridLayoutStore> store, QString key)
{
    _store = std::move(store);
    _storeKey = std::move(key);
    // When columns already exist, the stored layout is applied at once; otherwise setColumns
    // applies it. A missing or unreadable entry leaves the layout as it is.
    if (_store && !_cells.isEmpty()) {
        if (const auto json = _store->load(_storeKey))
            if (const auto stored = AppGridColumnLayout::fromJson(*json))
                applyColumnLayout(*stored);
    }
}

void AppGrid::setColumns(QList<AppGridColumnPtr> columns)
{
    // Header cells are detached from every header before they are deleted, so no header keeps a
    // deleted cell.
    for (AppGridHeaderView *h : _headers)
        h->clearCells();
    qDeleteAll(_cells);
    _cells.clear();
    _model->setColumns(columns);
    _order.clear();
    // Starts from the given order; _order[visual] holds the logical index shown at that position.
    for (int i = 0; i < columns.size(); ++i)
        _order.append(i);
    for (const auto &c : columns) {
        // Cells start on the body header's viewport, and relayout hands each one to the header of
        // its side.
        auto *cell = new AppGridHeaderCell(c, _headers[kSideBody]->viewport());
        QObject::connect(cell->menuButton(), &QToolButton::clicked, this, [this, cell] {
            openColumnMenu(cell->column()->field,
                           cell->menuButton()->mapToGlobal(QPoint(0, cell->menuButton()->height())));
        });
        // The current sort indicator carries over onto the new header cells.
        cell->setSortIndicator(c->field == _sortField, _sortAscending);
        _cells.append(cell);
    }
    if (_store) {
        if (const auto json = _store->load(_storeKey)) {
            if (const auto stored = AppGridColumnLayout::fromJson(*json)) {
                // applyColumnLayout ends in applyOrderToHeaders and relayout itself, so the
                // default path below is skipped.
                applyColumnLayout(*stored);
                return;
            }
        }
    }
    applyOrderToHeaders();
    relayout();
}

void AppGrid::setRows(QVector<AppGridRow> rows)
{
    // Rows are handed to the model, then widths and the empty view are brought up to date.
    _model->setRows(std::move(rows));
    refitAfterRows();
}

void AppGrid::setRowSource(int count, std::function<AppGridRow(int index)> build)
{
    _model->setRowSource(count, std::move(build));
    refitAfterRows();
}

// New rows may need more room in the columns that fit their content.
void AppGrid::refitAfterRows()
{
    // relayout ends in updateEmptyView too, so either branch updates the empty view.
    for (const auto &c : _model->columns())
        if (c->fitContent && !c->hidden) {
            relayout();
            return;
        }
    updateEmptyView();
}

int AppGrid::rowCount() const { return _model->rowCount(); }

const AppGridRow *AppGrid::row(int sourceRow) const { return _model->row(sourceRow); }

void AppGrid::sortBy(const QString &field, bool ascending)
{
    // An unknown field is ignored. This only reorders the proxy; the header arrows are set by
    // setSortIndicator.
    const int logical = _model->columnOf(field);
    if (logical < 0)
        return;
    _proxy->sort(logical, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int AppGrid::sourceRowAt(int shownRow) const
{
    // Returns -1 for a row past the proxy's end.
    const QModelIndex source = _proxy->mapToSource(_proxy->index(shownRow, 0));
    return source.isValid() ? source.row() : -1;
}

QList<AppGridColumnPtr> AppGrid::columns() const
{
    // Returned in display order, not model order.
    QList<AppGridColumnPtr> out;
    for (int logical : _order)
        out.append(_model->columns().at(logical));
    return out;
}

AppGridColumnPtr AppGrid::column(const QString &field) const
{
    const int logical = _model->columnOf(field);
    return logical < 0 ? nullptr : _model->columns().at(logical);
}

int AppGrid::visibleColumnCount() const
{
    int n = 0;
    for (const auto &c : _model->columns())
        n += c->hidden ? 0 : 1;
    return n;
}

double AppGrid::bodyWidth() const
{
    // Before the body has been laid out, the width is estimated from the grid's width minus the
    // margins and the 2 px of frame margins.
    return _body->width() > 0 ? _body->width() : std::max(0, width() - margin - startMargin - 2);
}

bool AppGrid::enoughFrozenColumnsWidth(double width) const
{
    // Counts visible frozen columns only. Frozen columns 300 wide leave enough room only when
    // width exceeds 300 plus bodyMinWidth.
    double frozen = 0;
    for (const auto &c : _model->columns())
        if (!c->hidden && c->frozen != AppGridFrozen::none)
            frozen += c->width;
    return frozen + bodyMinWidth < width;
}

int AppGrid::sideOf(const AppGridColumn &column) const
{
    // Every frozen value maps to a side; none falls through to the body.
    switch (column.frozen) {
    case AppGridFrozen::start:
        return kSideStart;
    case AppGridFrozen::end:
        return kSideEnd;
    case AppGridFrozen::none:
        break;
    }
    return kSideBody;
}

QList<int> AppGrid::visibleInSide(int side) const
{
    QList<int> out;
    // Visible columns of one side, in display order.
    for (int logical : _order) {
        const auto &c = _model->columns().at(logical);
        if (!c->hidden && sideOf(*c) == side)
            out.append(logical);
    }
    return out;
}

void AppGrid::applyOrderToHeaders()
{
    // _syncing is a counter, so nested calls stay guarded, and userMovedSection ignores the
    // sectionMoved signals this produces.
    ++_syncing;
    for (AppGridHeaderView *h : _headers) {
        // Fills the visual slots left to right. Once slot v holds _order[v], every later move
        // starts at or after v, so settled slots stay put.
        for (int visual = 0; visual < _order.size(); ++visual) {
            const int from = h->visualIndex(_order[visual]);
            if (from != visual && from >= 0)
                h->moveSection(from, visual);
        }
    }
    --_syncing;
}

void AppGrid::applyWidthsToHeaders()
{
    ++_syncing;
    const auto &cols = _model->columns();
    // Every header gets every column's width, hidden ones included, rounded to whole pixels.
    // Unchanged sections are skipped, which avoids needless resize signals.
    for (AppGridHeaderView *h : _headers)
        for (int i = 0; i < cols.size(); ++i)
            if (h->sectionSize(i) != qRound(cols[i]->width))
                h->resizeSection(i, qRound(cols[i]->width));
    --_syncing;
}

void AppGrid::relayout()
{
    const auto &cols = _model->columns();
    ++_syncing;
    // Each view hides the columns of the other sides, and each cell widget moves to the header of
    // the side where its column shows.
    for (int side = 0; side < 3; ++side) {
        for (int i = 0; i < cols.size(); ++i) {
            const bool here = !cols[i]->hidden && sideOf(*cols[i]) == side;
            _views[side]->setColumnHidden(i, !here);
            if (here)
                _headers[side]->setCell(i, _cells[i]);
            else
                _headers[side]->takeCell(i);
        }
    }
    --_syncing;

    // No column is narrower than its header and, for a column that fits its content, its cells.
    QHash<int, double> need;
    // Hidden columns get no need entry and so play no part in the fitting below.
    for (int i = 0; i < cols.size(); ++i)
        if (!cols[i]->hidden)
            need.insert(i, neededWidth(i));
    // Frozen sides are as wide as their columns; the body's columns fill the rest.
    double sideWidth[3] = {0, 0, 0};
    // Frozen columns only grow to their need here, and a frozen side is as wide as the sum of its
    // columns, rounded up.
    for (int side : {kSideStart, kSideEnd}) {
        for (int logical : visibleInSide(side)) {
            cols[logical]->width = std::max(cols[logical]->width, need.value(logical));
            sideWidth[side] += cols[logical]->width;
        }
        _views[side]->setVisible(sideWidth[side] > 0);
        _views[side]->setFixedWidth(int(std::ceil(sideWidth[side])));
    }
    const QList<int> body = visibleInSide(kSideBody);
    // available is the room the body has after both frozen sides, rounded down to a whole pixel.
    const double available = std::floor(bodyWidth() - sideWidth[kSideStart] - sideWidth[kSideEnd]);
    double total = 0, totalNeed = 0;
    bool belowNeed = false;
    for (int logical : body) {
        total += cols[logical]->width;
        totalNeed += need.value(logical);
        belowNeed = belowNeed || cols[logical]->width < need.value(logical);
    }
    // Widths are only fitted once the grid has its real size on screen. Each column keeps what it
    // needs; the room left is shared in proportion to what the columns had above their needs, so
    // a layout that already fills the grid stays as it is.
    if (isVisible() && available > 0 && !body.isEmpty() && (belowNeed || std::abs(available - total) >= 1)) {
        // surplus is the room beyond the body columns' total need, and never less than zero.
        const double surplus = std::max(0.0, available - totalNeed);
        double weights = 0;
        for (int logical : body)
            weights += std::max(0.0, cols[logical]->width - need.value(logical));
        // When no column is above its need, the surplus is shared in proportion to the needs
        // themselves.
        const bool byNeed = weights <= 0;
        if (byNeed)
            weights = totalNeed;
        double used = 0;
        for (int k = 0; k < body.size(); ++k) {
            auto &c = cols[body[k]];
            const double n = need.value(body[k]);
            const double weight = byNeed ? n : std::max(0.0, c->width - n);
            // The last column takes the pixels left over, so the floors above leave no gap.
            // Example: available 500, needs 100 and 100, widths 150 and 250: weights are 50 and
            // 150 of 200 and surplus is 300. The first gets 100 + floor(300 * 50 / 200) = 175, and
            // the last gets 500 - 175 = 325.
            if (k + 1 == body.size() && surplus > 0)
                c->width = std::max(n, available - used);
            else
                c->width = n + std::floor(surplus * weight / weights);
            used += c->width;
        }
    }
    // The fitted widths reach all three headers inside a _syncing guard, so they are not taken for
    // user resizes.
    applyWidthsToHeaders();

    // A divider ends every header except a frozen one and the last one.
    int lastVisible = -1;
    // lastVisible is the last visible column in display order, whichever side it is on.
    for (int logical : _order)
        if (!cols[logical]->hidden)
            lastVisible = logical;
    for (int i = 0; i < cols.size(); ++i)
        _cells[i]->setShowDivider(cols[i]->frozen == AppGridFrozen::none && i != lastVisible);
    // Cells are placed after the widths are final, since their positions follow the section sizes.
    for (AppGridHeaderView *h : _headers)
        h->placeCells();
    updateEmptyView();
}

double AppGrid::neededWidth(int logical) const
{
    const auto &col = _model->columns().at(logical);
    // Starts from the larger of minWidth and what the header cell itself needs.
    double need = std::max<double>(col->minWidth, _cells.value(logical) ? _cells[logical]->neededWidth() : 0);
    if (!col->fitContent)
        return need;
    // The first rows stand for the rest: rows are built on demand, and a long list must not be
    // built whole to size a column.
    const QFont font = _views[kSideBody]->font();
    // Only the first 40 rows in model order are measured, not the sorted rows as shown.
    const int rows = std::min(_model->rowCount(), 40);
    for (int r = 0; r < rows; ++r) {
        const AppGridRow *row = _model->row(r);
        // A row the model cannot give is skipped.
        if (!row)
            continue;
        const auto it = row->cells.constFind(col->field);
        if (it != row->cells.constEnd())
            need = std::max<double>(need, AppGridCellPainter::neededWidth(*it, font));
    }
    return need;
}

void AppGrid::userMovedSection(int side, int logical, int oldVisual, int newVisual)
{
    // Ignores moves the grid makes itself while syncing.
    if (_syncing)
        return;
    // The new order is read from the header the user dragged and then pushed to the other two.
    // Every header holds every column, so this one order covers them all.
    QList<int> order;
    for (int visual = 0; visual < _headers[side]->count(); ++visual)
        order.append(_headers[side]->logicalIndex(visual));
    _order = order;
    applyOrderToHeaders();
    relayout();
    const QString field = _model->columns().at(logical)->field;
    // onColumnsMoved gets the visual positions within the header that was dragged.
    if (onColumnsMoved)
        onColumnsMoved({field, oldVisual, newVisual});
    layoutChangedByUser(AppGridEvent::Kind::columnMoved, field);
}

void AppGrid::userResizedSection(int side, int logical, int oldSize, int newSize)
{
    if (_syncing)
        return;
    auto &col = _model->columns().at(logical);
    // A width is never set below the column's minWidth.
    const double wanted = std::max<double>(newSize, col->minWidth);
    if (side == kSideBody) {
        // Resizing pushes and pulls the next column of the body (the previous one for the last).
        const QList<int> body = visibleInSide(kSideBody);
        const int k = body.indexOf(logical);
        int neighbour = -1;
        if (k >= 0 && k + 1 < body.size())
            neighbour = body[k + 1];
        else if (k > 0)
            neighbour = body[k - 1];
        const double before = col->width;
        if (neighbour >= 0) {
            auto &nb = _model->columns().at(neighbour);
            // Example: growing a 150 column to 180 asks the next column, 200 wide with minWidth
            // 80, for 30. The neighbour becomes 170 and this column 180. If the neighbour could
            // give only 10 before its minimum, this column would grow by just 10.
            const double nbWidth = std::max(nb->minWidth, nb->width - (wanted - before));
            const double given = nb->width - nbWidth;
            nb->width = nbWidth;
            col->width = before + given;
        } else {
            // A lone body column takes the wanted width, and relayout then fits it to the
            // available room.
            col->width = wanted;
        }
    } else {
        // A frozen column simply takes the width, which widens its side.
        col->width = wanted;
    }
    Q_UNUSED(oldSize);
    relayout();
    if (onGridEvent)
        onGridEvent({AppGridEvent::Kind::columnResized, col->field});
    emit columnLayoutChanged();
    // Dragging an edge resizes many times a second; the store gets the width once it settles.
    if (_store && !property("pendingSave").toBool()) {
        setProperty("pendingSave", true);
        // saveLayout clears the flag, so if the destructor or a layout change has already saved,
        // this timer finds it false and writes nothing.
        QTimer::singleShot(300, this, [this] {
            if (property("pendingSave").toBool())
                saveLayout();
        });
    }
}

void AppGrid::resizeColumn(const QString &field, double width)
{
    const int logical = _model->columnOf(field);
    if (logical < 0)
        return;
    const auto &col = _model->columns().at(logical);
    // Goes through the same path as a header drag, neighbour sharing included.
    const int old = qRound(col->width);
    userResizedSection(sideOf(*col), logical, old, qRound(width));
}

void AppGrid::freezeColumn(const QString &field, AppGridFrozen side)
{
    auto col = column(field);
    // Does nothing for an unknown field or an unchanged side, so no event or save follows.
    if (!col || col->frozen == side)
        return;
    col->frozen = side;
    relayout();
    layoutChangedByUser(AppGridEvent::Kind::columnFrozen, field);
}

void AppGrid::hideColumn(const QString &field, bool hidden)
{
    auto col = column(field);
    if (!col || col->hidden == hidden)
        return;
    col->hidden = hidden;
    relayout();
    layoutChangedByUser(hidden ? AppGridEvent::Kind::columnHidden : AppGridEvent::Kind::columnShown, field);
}

// Fits the column to its title and to the rows in sight (never to every row of a long list).
void AppGrid::autoFitColumn(const QString &field)
{
    const int logical = _model->columnOf(field);
    if (logical < 0)
        return;
    auto col = _model->columns().at(logical);
    QTableView *view = viewOf(field);
    const QFontMetrics fm(view->font());
    // The title is measured in its label's font, plus a fixed 60 px.
    int widest = QFontMetrics(_cells[logical]->titleLabel()->font()).horizontalAdvance(col->title) + 60;
    const int first = std::max(0, view->rowAt(0));
    // The rows in sight run from the first visible row for one more row than fits in the viewport.
    const int shown = std::max(1, view->viewport()->height() / rowHeight + 1);
    for (int r = first; r < std::min(_proxy->rowCount(), first + shown); ++r) {
        const QModelIndex idx = _proxy->index(r, logical);
        // Each text gets 12 px of padding, plus 26 more when the cell has a decoration.
        int w = fm.horizontalAdvance(idx.data(Qt::DisplayRole).toString()) + 12;
        if (idx.data(Qt::DecorationRole).isValid())
            w += 26;
        widest = std::max(widest, w);
    }
    const double fitted = std::max<double>(col->minWidth, widest);
    // A body column is resized through the neighbour-sharing path; a frozen one just takes the
    // width.
    if (sideOf(*col) == kSideBody) {
        resizeColumn(field, fitted);
    } else {
        col->width = fitted;
        relayout();
    }
    layoutChangedByUser(AppGridEvent::Kind::columnFitted, field);
}

void AppGrid::moveColumn(const QString &field, int newPosition)
{
    const int logical = _model->columnOf(field);
    if (logical < 0)
        return;
    // The position is clamped into the display order, and moving to the current slot does nothing.
    const int from = _order.indexOf(logical);
    newPosition = std::clamp(newPosition, 0, int(_order.size()) - 1);
    if (from == newPosition)
        return;
    // QList::move shifts the columns in between by one slot.
    _order.move(from, newPosition);
    applyOrderToHeaders();
    relayout();
    if (onColumnsMoved)
        onColumnsMoved({field, from, newPosition});
    layoutChangedByUser(AppGridEvent::Kind::columnMoved, field);
}

void AppGrid::showSetColumnsDialog()
{
    // Only one column dialog is open at a time; closing the old one lets WA_DeleteOnClose delete
    // it.
    if (_setColumnsDialog)
        _setColumnsDialog->close();
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("setColumnsDialog"));
    auto *v = new QVBoxLayout(dialog);
    // The heading of the column list is fixed text, the same in both languages.
    auto *heading = new QLabel(S::current().showColumns(), dialog);
    heading->setObjectName(QStringLiteral("heading"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    v->addWidget(heading);
    // The boxes follow display order, and each toggle hides or shows its column at once, with a
    // save each time.
    for (const auto &c : columns()) {
        auto *box = new QCheckBox(c->title, dialog);
        box->setObjectName(QStringLiteral("show_") + c->field);
        box->setChecked(!c->hidden);
        const QString field = c->field;
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { hideColumn(field, !on); });
        v->addWidget(box);
    }
    _setColumnsDialog = dialog;
    dialog->open();
}

AppGridColumnLayout AppGrid::columnLayout() const
{
    AppGridColumnLayout layout;
    // Records each column with its display position, width, hidden state and frozen side.
    for (int p = 0; p < _order.size(); ++p) {
        const auto &c = _model->columns().at(_order[p]);
        layout.columns.append({c->field, p, c->width, c->hidden, c->frozen});
    }
    return layout;
}

void AppGrid::applyColumnLayout(const AppGridColumnLayout &layout)
{
    const auto &cols = _model->columns();
    QList<QPair<int, int>> keyed; // (position key, logical)
    for (int i = 0; i < cols.size(); ++i) {
        if (const auto *s = layout.find(cols[i]->field)) {
            // A stored width of zero or less leaves the current width, and a stored width below
            // minWidth is raised to it.
            if (s->width > 0)
                cols[i]->width = std::max(cols[i]->minWidth, s->width);
            cols[i]->hidden = s->hidden;
            cols[i]->frozen = s->frozen;
            keyed.append({s->position, i});
        } else {
            // A column the stored layout does not know keeps its place after the known ones.
            keyed.append({1000000 + i, i});
        }
    }
    // The sort is stable, so equal keys keep model order. Unknown columns get keys from 1000000 +
    // i and so come after every stored position.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto a, auto b) { return a.first < b.first; });
    _order.clear();
    for (const auto &k : keyed)
        _order.append(k.second);
    applyOrderToHeaders();
    relayout();
}

void AppGrid::layoutChangedByUser(AppGridEvent::Kind kind, const QString &field)
{
    if (onGridEvent)
        onGridEvent({kind, field});
    emit columnLayoutChanged();
    // Saves at once, unlike a dragged resize, and clears any pending debounced save.
    saveLayout();
}

void AppGrid::saveLayout()
{
    // The flag is cleared first, so a debounced save still queued finds nothing to do.
    setProperty("pendingSave", false);
    if (_store)
        _store->save(_storeKey, columnLayout().toJson());
}

QTableView *AppGrid::viewOf(const QString &field) const
{
    const auto col = column(field);
    return col ? _views[sideOf(*col)] : _views[kSideBody];
}

AppGridHeaderCell *AppGrid::headerCell(const QString &field) const
{
    const int logical = _model->columnOf(field);
    return logical < 0 ? nullptr : _cells[logical];
}

void AppGrid::openColumnMenu(const QString &field, const QPoint &globalPos)
{
    const auto col = column(field);
    if (!col)
        return;
    // Only one column menu is open at a time.
    if (_columnMenu)
        _columnMenu->close();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("columnMenu"));
    QFont f = menu->font();
    f.setPixelSize(GridMenuDelegate::textSize);
    menu->setFont(f);
    // Entries come from GridMenuDelegate and dividers become separators. Each action later runs
    // its value string against this field.
    for (const GridMenuEntry &e : GridMenuDelegate::buildMenuItems(*col, *this)) {
        if (e.isDivider()) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(e.text);
        a->setData(e.value);
        a->setEnabled(e.enabled);
        const QString value = e.value;
        connect(a, &QAction::triggered, this, [this, value, field] { GridMenuDelegate::run(value, field, *this); });
    }
    _columnMenu = menu;
    menu->popup(globalPos);
}

void AppGrid::openRowMenu(QTableView *view, const QPoint &pos)
{
    // No menu appears without a rowMenuItems provider, a row under the pointer and at least one
    // item for that source row.
    if (!rowMenuItems)
        return;
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return;
    const int source = _proxy->mapToSource(index).row();
    const QList<AppGridRowMenuItem> items = rowMenuItems(source);
    if (items.isEmpty())
        return;
    if (_rowMenu)
        _rowMenu->close();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("rowMenu"));
    for (const auto &item : items) {
        QAction *a = menu->addAction(item.text);
        a->setEnabled(item.enabled);
        if (!item.iconName.isEmpty())
            a->setIcon(QIcon(KitAssets::renderSvg(KitAssets::iconPath(item.iconName), QSize(15, 15),
                                                  AppGridColors::current().text, devicePixelRatioF())));
        if (item.onTap)
            connect(a, &QAction::triggered, this, item.onTap);
    }
    _rowMenu = menu;
    menu->popup(view->viewport()->mapToGlobal(pos));
}

void AppGrid::rowClicked(QTableView *view, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int source = _proxy->mapToSource(index).row();
    const AppGridRow *r = _model->row(source);
    if (!r)
        return;
    // The tapped part is found from the last press or release position kept by eventFilter. It is
    // in viewport coordinates, like visualRect.
    if (onCellTapped && index.column() < _model->columns().size()) {
        QString part;
        if (const AppGridCell *cell = cellOf(_model, index))
            part = AppGridCellPainter::partAt(*cell, view->visualRect(index), view->layoutDirection() == Qt::RightToLeft,
                                              _releasePos);
        // Callbacks get the source row, not the shown row, so sorting does not change what they
        // see.
        onCellTapped(source, _model->columns().at(index.column())->field, part);
    }
    if (onRowSelected)
        onRowSelected(source, *r);
}

bool AppGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the pointer position, since the clicked signal carries only the index.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress)
        _releasePos = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        // The button under the pointer gets its hover ring; only its cell is repainted.
        QModelIndex index;
        QString part;
        for (QTableView *view : _views) {
            // Only the viewport that sent the event is examined. On Leave none is, so the hover
            // clears.
            if (view->viewport() != watched || event->type() == QEvent::Leave)
                continue;
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            index = view->indexAt(pos);
            // Only cells drawn as actions have parts to hover.
            if (const AppGridCell *cell = cellOf(_model, index); cell && cell->look == AppGridCellLook::actions)
                part = AppGridCellPainter::partAt(*cell, view->visualRect(index), view->layoutDirection() == Qt::RightToLeft, pos);
        }
        // No part means no hover index, so moving over a plain cell clears the ring.
        if (part.isEmpty())
            index = {};
        if (index != _hoverIndex || part != _hoverPart) {
            const QPersistentModelIndex old = _hoverIndex;
            _hoverIndex = index;
            _hoverPart = part;
            // Repaints just the old and new cell rects in each of the three views.
            for (QTableView *view : _views) {
                if (old.isValid())
                    view->viewport()->update(view->visualRect(old));
                if (index.isValid())
                    view->viewport()->update(view->visualRect(index));
            }
        }
    }
    // Events always go on to their target; nothing is consumed here.
    return QWidget::eventFilter(watched, event);
}

const AppGridCell *AppGrid::cellOf(const AppGridModel *model, const QModelIndex &index)
{
    if (!index.isValid() || index.column() >= model->columns().size())
        return nullptr;
    QModelIndex source = index;
    // Accepts indexes of the proxy or of the source model; proxy indexes are mapped to the source
    // first.
    if (const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(index.model()))
        source = proxy->mapToSource(index);
    const AppGridRow *r = model->row(source.row());
    if (!r)
        return nullptr;
    const auto it = r->cells.constFind(model->columns().at(source.column())->field);
    // Null when the row has no cell for this column.
    return it == r->cells.constEnd() ? nullptr : &*it;
}

QRect AppGrid::cellRect(int sourceRow, const QString &field) const
{
    const int logical = _model->columnOf(field);
    if (logical < 0)
        return {};
    // Empty when the source row or the field is unknown to the proxy.
    const QModelIndex shown = _proxy->mapFromSource(_model->index(sourceRow, logical));
    return shown.isValid() ? viewOf(field)->visualRect(shown) : QRect();
}

QRect AppGrid::cellPartRect(int sourceRow, const QString &field, const QString &part) const
{
    const QRect rect = cellRect(sourceRow, field);
    const AppGridRow *r = _model->row(sourceRow);
    if (rect.isEmpty() || !r || !r->cells.contains(field))
        return {};
    const bool rtl = viewOf(field)->layoutDirection() == Qt::RightToLeft;
    // Part rects are worked out again from the cell and its rect, in the view's reading direction.
    for (const AppGridCellPart &p : AppGridCellPainter::parts(r->cells.value(field), rect, rtl))
        if (p.name == part)
            return p.rect;
    return {};
}

bool AppGrid::cellTextFits(int sourceRow, const QString &field) const
{
    const QRect rect = cellRect(sourceRow, field);
    const AppGridRow *r = _model->row(sourceRow);
    if (rect.isEmpty() || !r)
        return false;
    const QTableView *view = viewOf(field);
    // The fit is measured in the view's font and direction. An empty rect or an unknown row counts
    // as not fitting.
    return AppGridCellPainter::textFits(r->cells.value(field), rect, view->layoutDirection() == Qt::RightToLeft,
                                        view->font());
}

void AppGrid::setSortIndicator(const QString &field, bool ascending)
{
    // Kept so setColumns can put the arrow on new header cells. This does not sort.
    _sortField = field;
    _sortAscending = ascending;
    for (AppGridHeaderCell *cell : std::as_const(_cells))
        cell->setSortIndicator(cell->column()->field == field, ascending);
}

QColor AppGrid::rowBackground(int shownRow) const
{
    const AppGridColors colors = AppGridColors::current();
    // The same colour choice as the delegate, looked up by shown row.
    const auto look = AppGridRowLook(_proxy->index(shownRow, 0).data(AppGridModel::RowLookRole).toInt());
    if (look == AppGridRowLook::selected)
        return colors.selectedRow();
    return look == AppGridRowLook::pinned ? colors.surfaceVariant : colors.background;
}

void AppGrid::updateEmptyView()
{
    // Empty means no rows while there are columns; with no columns no empty view shows.
    const bool empty = _model->rowCount() == 0 && _model->columnCount() > 0;
    if (empty && emptyView) {
        // Made afresh whenever the rows are set empty: what it says depends on the search that
        // emptied the list (a search text, or none).
        if (_emptyView) {
            _emptyView->hide();
            _emptyView->deleteLater();
        }
        _emptyView = emptyView();
        if (_emptyView) {
            _emptyView->setParent(this);
            _emptyView->setObjectName(QStringLiteral("emptyView"));
            // The empty view is a picture only: clicks fall through to the grid.
            _emptyView->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    // An existing empty view is shown or hidden on every call, even with no emptyView factory.
    if (_emptyView) {
        _emptyView->setVisible(empty);
        placeEmptyView();
    }
}

void AppGrid::placeEmptyView()
{
    if (!_emptyView)
        return;
    const QRect body(_body->mapTo(this, QPoint(0, 0)), _body->size());
    // Covers the body below the header row, above the views.
    _emptyView->setGeometry(body.adjusted(0, headerHeight, 0, 0));
    _emptyView->raise();
}

void AppGrid::paintEvent(QPaintEvent *)
{
    const AppGridColors colors = AppGridColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect frame = contentsRect();
    QPainterPath path;
    // The half-pixel inset puts the 1 px border on whole pixels.
    path.addRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    p.fillPath(path, colors.background);
    p.setPen(colors.border);
    p.drawPath(path);
}

void AppGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The body gets its new width from the layout first.
    if (layout())
        layout()->activate();
    // relayout fits the widths to the new size, and then the empty view follows the body.
    relayout();
    placeEmptyView();
}

void AppGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Widths are fitted only while visible, so showing lays out first and then runs relayout.
    // onLoaded fires on the first show only.
    if (layout())
        layout()->activate();
    relayout();
    if (!_loaded) {
        _loaded = true;
        if (onLoaded)
            onLoaded(this);
    }
}

void AppGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Swaps the margins and lays the columns out again for the new direction.
        _body->setLayoutDirection(layoutDirection());
        applyMargins();
        relayout();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Palette or style changes refresh the header cells' colours.
        for (auto *cell : _cells)
            cell->refreshColors();
        update();
    }
}

} // namespace korvel
