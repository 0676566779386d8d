/*
 * Builds the grid's column header. AppGridHeaderView is a horizontal QHeaderView that paints only
 * flat section backgrounds. It lays one AppGridHeaderCell widget over each section, keyed by
 * logical index. Each cell works on its shared AppGridColumn: the sort toggle flips isAscending
 * and reports it, the select-all box mirrors the column's shared flag, and the search field writes
 * back searchText. The view repositions every cell whenever sections resize, move, scroll, change
 * count or the viewport resizes.
 */
#include "_zv_shared/grid/app_grid_header.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/grid/app_grid_colors.h"
#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "generated/l10n.h"

namespace korvel {

AppGridHeaderCell::AppGridHeaderCell(AppGridColumnPtr column, QWidget *parent)
    : QWidget(parent), _column(std::move(column))
{
    // Named after the column's field, so each header cell can be told apart by it.
    setObjectName(QStringLiteral("appGridHeader_") + _column->field);
    auto *outer = new QVBoxLayout(this);
    const int pad = _column->titleHorizontalPadding;
    // Horizontal padding comes from the column; 8 px at top and bottom.
    outer->setContentsMargins(pad, 8, pad, 8);
    outer->setSpacing(4);

    auto *line = new QWidget(this);
    // A fixed-height title line keeps the title at the same height in every column, with or
    // without controls.
    line->setFixedHeight(titleLineHeight);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    if (_column->onAscendingSortChanged) {
        _sort = new QToolButton(line);
        _sort->setObjectName(QStringLiteral("sortToggle"));
        _sort->setAutoRaise(true);
        _sort->setFixedSize(24, 24);
        _sort->setCursor(Qt::PointingHandCursor);
        // Flips the direction, redraws the icon, then reports, so the callback sees the column
        // already updated.
        QObject::connect(_sort, &QToolButton::clicked, _sort, [this] {
            _column->isAscending = !_column->isAscending;
            updateSortIcon();
            _column->onAscendingSortChanged(_column->isAscending);
        });
        row->addWidget(_sort);
        updateSortIcon();
    }
    if (_column->onSelectAll) {
        // Creates a flag when the caller gave none, so the box always has something to mirror.
        if (!_column->selectedAll)
            _column->selectedAll = std::make_shared<AppGridFlag>(false);
        _selectAll = new AppCheckBox(false, 18, line); // the box the rows draw
        _selectAll->setObjectName(QStringLiteral("selectAll"));
        _selectAll->setChecked(_column->selectedAll->value());
        // The box shows the caller's flag: a click asks the caller, who sets the flag.
        QObject::connect(_selectAll, &QAbstractButton::clicked, _selectAll, [this](bool) {
            // The button has already toggled itself. It is reset to the flag at once and only
            // changes when the caller sets the flag, through valueChanged below.
            const bool wanted = !_column->selectedAll->value();
            _selectAll->setChecked(_column->selectedAll->value());
            _column->onSelectAll(wanted);
        });
        // The box is the connection's context, so the update stops when the box is destroyed.
        QObject::connect(_column->selectedAll.get(), &AppGridFlag::valueChanged, _selectAll,
                         [this](bool v) { _selectAll->setChecked(v); });
        row->addWidget(_selectAll);
    }
    _title = new QLabel(_column->title, line);
    _title->setObjectName(QStringLiteral("title"));
    _title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    _title->setMinimumWidth(10);
    // The Ignored policy lets the title shrink below its text so columns can be narrow; fitTitle
    // shrinks and elides it.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_title, 1);

    // The column menu button shows while the pointer is over the header, over the title's end, so
    // the title has the whole line the rest of the time.
    _menu = new QToolButton(line);
    _menu->setObjectName(QStringLiteral("columnMenu"));
    _menu->setAutoRaise(true);
    _menu->setIconSize(QSize(18, 18));
    _menu->setFixedSize(20, 24);
    _menu->setCursor(Qt::PointingHandCursor);
    // The filled surface background (set in refreshColors) covers the title's end that the button
    // overlaps.
    _menu->setAutoFillBackground(true);
    // Hidden until the pointer enters. It is not in the row layout; placeMenuButton positions it
    // by hand.
    _menu->hide();
    outer->addWidget(line);
    // The stretch keeps the title line at the top and any controls at the bottom.
    outer->addStretch(1);

    if (_column->searchWidget) {
        // Reparenting makes the cell the widget's owner, so it goes with the cell.
        _column->searchWidget->setParent(this);
        _column->searchWidget->setFixedHeight(controlHeight);
        outer->addWidget(_column->searchWidget);
        _column->searchWidget->show();
    }
    if (_column->onSearchChanged) {
        AppTextFieldOptions o;
        o.hintText = S::current().search();
        o.contentPadding = QMargins(10, 6, 10, 6);
        o.fillColor = AppGridColors::current().background;
        o.initialValue = _column->searchText;
        o.showClearIcon = true;
        o.keepClearRoom = false; // the column's width is the field's; its hint gets the room
        // The text is stored in the column first, so a header rebuilt from it starts with the same
        // search.
        o.onChanged = [this](const QString &text) {
            _column->searchText = text;
            _column->onSearchChanged(text);
        };
        _search = new AppTextField(o, this);
        _search->setObjectName(QStringLiteral("searchField"));
        _search->setFixedHeight(controlHeight);
        outer->addWidget(_search);
    }
    // Applies palette, font and icons once all the widgets exist.
    refreshColors();
}

// Null when the column has no search callback.
QLineEdit *AppGridHeaderCell::searchField() const { return _search ? _search->lineEdit() : nullptr; }

QString AppGridHeaderCell::sortIconName() const
{
    return _column->isAscending ? QStringLiteral("SortAscending") : QStringLiteral("SortDescending");
}

void AppGridHeaderCell::updateSortIcon()
{
    if (!_sort)
        return;
    _sort->setProperty("iconName", sortIconName());
    const AppGridColors colors = AppGridColors::current();
    _sort->setIconSize(QSize(18, 18));
    // The icon uses the primary colour while this column's sort is active, otherwise the
    // placeholder colour.
    _sort->setIcon(QIcon(KitAssets::renderSvg(KitAssets::iconPath(sortIconName()), QSize(18, 18),
                                              _sortActive ? colors.primary : colors.placeholder, devicePixelRatioF())));
    _sort->setToolTip(sortIconName());
}

void AppGridHeaderCell::setSortIndicator(bool active, bool ascending)
{
    _sortActive = active;
    // The shown direction is the one the next tap flips.
    if (active)
        _column->isAscending = ascending;
    // Restyles the title's colour and weight and redraws the sort icon for the new state.
    refreshColors();
}

void AppGridHeaderCell::setShowDivider(bool show)
{
    // Repaints only on a real change.
    if (_showDivider == show)
        return;
    _showDivider = show;
    update();
}

void AppGridHeaderCell::refreshColors()
{
    const AppGridColors colors = AppGridColors::current();
    QPalette p = _title->palette();
    // An active sort shows the title in primary and bold; otherwise it uses placeholder and medium
    // weight.
    p.setColor(QPalette::WindowText, _sortActive ? colors.primary : colors.placeholder);
    _title->setPalette(p);
    QPalette mp = _menu->palette();
    mp.setColor(QPalette::Window, colors.surface);
    mp.setColor(QPalette::Button, colors.surface);
    _menu->setPalette(mp);
    QFont f = _title->font();
    f.setPixelSize(14);
    f.setWeight(_sortActive ? QFont::Bold : QFont::Medium);
    _title->setFont(f);
    // fitTitle starts again from 14 px, so it must follow the weight change.
    fitTitle();
    updateSortIcon();
    _menu->setIcon(QIcon(KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("more_vert")), QSize(18, 18),
                                              colors.placeholder, devicePixelRatioF())));
}

// The title shrinks to fit its width before it is cut.
void AppGridHeaderCell::fitTitle()
{
    QFont f = _title->font();
    // The floor of 10 matches the title's minimum width.
    const int available = std::max(10, _title->width());
    int px = 14;
    f.setPixelSize(px);
    // Steps down one pixel at a time from 14, stopping at 9 or when the title fits. Example: 60 px
    // available and a title 80 px wide at 14 keeps shrinking until it measures 60 or less.
    while (px > 9 && QFontMetrics(f).horizontalAdvance(_column->title) > available)
        f.setPixelSize(--px);
    _title->setFont(f);
    // Anything still too wide at 9 px is elided.
    _title->setText(QFontMetrics(f).elidedText(_column->title, Qt::ElideRight, available));
}

void AppGridHeaderCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width needs a new title size and a new menu position.
    fitTitle();
    placeMenuButton();
}

void AppGridHeaderCell::placeMenuButton()
{
    const QWidget *line = _menu->parentWidget();
    const int y = (line->height() - _menu->height()) / 2;
    // The menu sits at the end of the line: x 0 right-to-left, otherwise flush right.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : line->width() - _menu->width();
    _menu->move(x, y);
    // Raised so it draws over the title it overlaps.
    _menu->raise();
}

void AppGridHeaderCell::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    placeMenuButton();
    _menu->show();
}

void AppGridHeaderCell::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    _menu->hide();
}

int AppGridHeaderCell::neededWidth() const
{
    // Measured at bold 14 px, the widest way the title is drawn, so an active sort never cuts it.
    QFont f = _title->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    int w = QFontMetrics(f).horizontalAdvance(_column->title) + 2;
    if (_sort)
        w += _sort->width() + 4;
    if (_selectAll)
        w += _selectAll->sizeHint().width() + 4;
    // The menu button is not counted because it overlays the title. Example: title 70 and sort 24
    // give 72 + 28 = 100, plus margins and 8.
    const QMargins m = layout()->contentsMargins();
    // The header view keeps a grip of 4 at each edge of the section.
    return w + m.left() + m.right() + 8;
}

void AppGridHeaderCell::paintEvent(QPaintEvent *)
{
    // The divider is drawn only when asked for, on the end edge, inset 12 px from top and bottom.
    if (!_showDivider)
        return;
    QPainter p(this);
    p.setPen(AppGridColors::current().border);
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    p.drawLine(x, 12, x, height() - 12);
}

AppGridHeaderView::AppGridHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    // Sections are not clickable; clicks go to the cell widgets laid over them.
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(24);
    setFixedHeight(headerHeight);
    // Each change to section geometry moves the overlaid cells to match.
    connect(this, &QHeaderView::sectionResized, this, [this] { placeCells(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { placeCells(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { placeCells(); });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { placeCells(); });
}

QSize AppGridHeaderView::sizeHint() const
{
    // The base size hint is kept for width only; the height is always headerHeight.
    QSize s = QHeaderView::sizeHint();
    s.setHeight(headerHeight);
    return s;
}

void AppGridHeaderView::setCell(int logical, AppGridHeaderCell *cell)
{
    // Cells live on the viewport because placeCells positions them in viewport coordinates.
    if (cell->parent() != viewport())
        cell->setParent(viewport());
    // Inserting replaces any entry for that section.
    _cells.insert(logical, cell);
    placeCells();
}

// Drops the entry only; the widget stays a child of the viewport.
void AppGridHeaderView::takeCell(int logical) { _cells.remove(logical); }

void AppGridHeaderView::clearCells() { _cells.clear(); }

void AppGridHeaderView::placeCells()
{
    // The cells leave a few pixels at each section edge so the header keeps its resize handles.
    constexpr int grip = 4;
    for (auto it = _cells.begin(); it != _cells.end(); ++it) {
        AppGridHeaderCell *cell = it.value();
        if (!cell)
            continue;
        const int logical = it.key();
        // Cells for hidden or out-of-range sections are hidden, not removed, so they reappear when
        // their section does.
        if (logical >= count() || isSectionHidden(logical)) {
            cell->hide();
            continue;
        }
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        // Example: a section at x 100, 150 wide gives a cell at x 104, 142 wide.
        cell->setGeometry(x + grip, 0, std::max(0, w - 2 * grip), height());
        cell->show();
    }
}

void AppGridHeaderView::paintSection(QPainter *painter, const QRect &rect, int) const
{
    // Sections are painted as flat surface only; the cell widgets draw titles and controls.
    painter->fillRect(rect, AppGridColors::current().surface);
}

void AppGridHeaderView::paintEvent(QPaintEvent *event)
{
    {
        // This painter is scoped so it has ended before the base class opens its own painter on
        // the viewport.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), AppGridColors::current().surface);
    }
    QHeaderView::paintEvent(event);
    QPainter p(viewport());
    p.setPen(AppGridColors::current().border);
    // The bottom border is drawn last, over the sections.
    p.drawLine(0, height() - 1, viewport()->width(), height() - 1);
}

void AppGridHeaderView::scrollContentsBy(int dx, int dy)
{
    QHeaderView::scrollContentsBy(dx, dy);
    // Scrolling moves the sections but not the separate cell widgets, so they are placed again.
    placeCells();
}

bool AppGridHeaderView::viewportEvent(QEvent *event)
{
    const bool r = QHeaderView::viewportEvent(event);
    // A viewport resize can change section positions, so the cells follow it.
    if (event->type() == QEvent::Resize)
        placeCells();
    return r;
}

} // namespace korvel
