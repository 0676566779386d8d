/*
 * Serves AppGrid's cells from either a fully held row list or a builder that makes rows lazily,
 * and repaints a row when its selection or pin flag changes. setRows and setRowSource each reset
 * the model, clear the other mode's state and cut all flag connections; whether _build is set
 * decides the mode everywhere else. Flags are connected as rows arrive: in setRows for every row,
 * and in row() when a lazy row is first built. _rowOfFlag maps each flag back to its row index, so
 * flagChanged can signal that row.
 */
#include "_zv_shared/grid/app_grid_model.h"

namespace korvel {

AppGridModel::AppGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void AppGridModel::setColumns(QList<AppGridColumnPtr> columns)
{
    // Only the columns change; the rows and their flag watches stay.
    beginResetModel();
    _columns = std::move(columns);
    endResetModel();
}

void AppGridModel::setRows(QVector<AppGridRow> rows)
{
    beginResetModel();
    // Old connections are cut before the rows they watch go away, and the lookup from flag to row
    // starts empty.
    clearFlagWatch();
    _build = nullptr;
    _built.clear();
    _sourceCount = 0;
    _rows = std::move(rows);
    for (int i = 0; i < _rows.size(); ++i)
        watchFlags(_rows[i], i);
    endResetModel();
}

void AppGridModel::setRowSource(int count, RowBuilder build)
{
    beginResetModel();
    clearFlagWatch();
    _rows.clear();
    _built.clear();
    // A null builder gives zero rows whatever the count, and a negative count clamps to 0; every
    // slot starts empty until row() fills it.
    _sourceCount = build ? std::max(0, count) : 0;
    _built.resize(std::size_t(_sourceCount));
    _build = std::move(build);
    endResetModel();
}

void AppGridModel::clearFlagWatch()
{
    for (const auto &c : std::as_const(_flagConnections))
        disconnect(c);
    _flagConnections.clear();
    _rowOfFlag.clear();
}

// Only rows that carry flags are watched, so a plain list of thousands of rows costs nothing here.
void AppGridModel::watchFlags(const AppGridRow &row, int index) const
{
    // The cast is needed because watchFlags runs from const row() when a lazy row is built.
    auto *self = const_cast<AppGridModel *>(this);
    for (AppGridFlag *flag : {row.isSelected.get(), row.isPinned.get()}) {
        // A missing flag is skipped; a flag already mapped (shared by both fields, or by two rows)
        // is connected once and keeps its first row index.
        if (!flag || _rowOfFlag.contains(flag))
            continue;
        _rowOfFlag.insert(flag, index);
        _flagConnections.append(connect(flag, &AppGridFlag::valueChanged, self, [self, flag] { self->flagChanged(flag); }));
    }
}

void AppGridModel::flagChanged(AppGridFlag *flag)
{
    const int r = _rowOfFlag.value(flag, -1);
    // An unknown flag or an empty column list emits nothing, since index(r, -1) would not be a
    // valid end of the range.
    if (r < 0 || _columns.isEmpty())
        return;
    // Only RowLookRole is named, so views learn that the row's look changed across every column
    // and not its cell contents.
    emit dataChanged(index(r, 0), index(r, int(_columns.size()) - 1), {RowLookRole});
}

const AppGridRow *AppGridModel::row(int index) const
{
    if (!_build)
        return index >= 0 && index < _rows.size() ? &_rows[index] : nullptr;
    if (index < 0 || index >= _sourceCount)
        return nullptr;
    std::unique_ptr<AppGridRow> &slot = _built[std::size_t(index)];
    if (!slot) {
        // The builder runs once per index until the next reset; the slot is not moved before then,
        // so the returned pointer stays stable.
        slot = std::make_unique<AppGridRow>(_build(index));
        watchFlags(*slot, index);
    }
    return slot.get();
}

int AppGridModel::columnOf(const QString &field) const
{
    for (int i = 0; i < _columns.size(); ++i)
        if (_columns[i]->field == field)
            return i;
    return -1;
}

int AppGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // In lazy mode the count is reported without building any row.
    return _build ? _sourceCount : int(_rows.size());
}

int AppGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_columns.size());
}

QVariant AppGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= _columns.size())
        return {};
    const AppGridRow *row = this->row(index.row());
    if (!row)
        return {};
    const AppGridRow &r = *row;
    // The look is taken from the row's flags before any cell lookup, so it is given even for a
    // column the row has no cell for.
    if (role == RowLookRole)
        return int(appGridRowLook(r.selected(), r.pinned()));
    const auto it = r.cells.constFind(_columns[index.column()]->field);
    // A missing cell sorts as an empty text, which AppGridSortProxy places after all numbers;
    // other roles get nothing.
    if (it == r.cells.constEnd())
        return role == SortKeyRole ? QVariant(QString()) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return it->shownText();
    case ValueRole:
        return it->value;
    case SortKeyRole:
        return it->effectiveSortKey();
    case Qt::DecorationRole:
        // Empty icons, colours and tool tips return an invalid QVariant, so the view falls back to
        // its defaults.
        return it->icon.isNull() ? QVariant() : QVariant(it->icon);
    case Qt::ForegroundRole:
        return it->foreground.isValid() ? QVariant(it->foreground) : QVariant();
    case Qt::ToolTipRole:
        return it->toolTip.isEmpty() ? QVariant() : QVariant(it->toolTip);
    default:
        return {};
    }
}

QVariant AppGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < _columns.size())
        return _columns[section]->title;
    return {};
}

Qt::ItemFlags AppGridModel::flags(const QModelIndex &index) const
{
    // No cell editing, no check boxes: the grid only shows and selects.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace korvel
