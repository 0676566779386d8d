#include "_zv_shared/grid/app_grid_model.h"

namespace korvel {

AppGridModel::AppGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void AppGridModel::setColumns(QList<AppGridColumnPtr> columns)
{
    beginResetModel();
    _columns = std::move(columns);
    endResetModel();
}

void AppGridModel::setRows(QVector<AppGridRow> rows)
{
    beginResetModel();
    _rows = std::move(rows);
    watchFlags();
    endResetModel();
}

// Only rows that carry flags are watched, so a plain list of thousands of rows costs nothing here.
void AppGridModel::watchFlags()
{
    for (const auto &c : std::as_const(_flagConnections))
        disconnect(c);
    _flagConnections.clear();
    _rowOfFlag.clear();
    for (int i = 0; i < _rows.size(); ++i) {
        for (AppGridFlag *flag : {_rows[i].isSelected.get(), _rows[i].isPinned.get()}) {
            if (!flag || _rowOfFlag.contains(flag))
                continue;
            _rowOfFlag.insert(flag, i);
            _flagConnections.append(connect(flag, &AppGridFlag::valueChanged, this,
                                            [this, flag] { flagChanged(flag); }));
        }
    }
}

void AppGridModel::flagChanged(AppGridFlag *flag)
{
    const int r = _rowOfFlag.value(flag, -1);
    if (r < 0 || _columns.isEmpty())
        return;
    emit dataChanged(index(r, 0), index(r, int(_columns.size()) - 1), {RowLookRole});
}

const AppGridRow *AppGridModel::row(int index) const
{
    return index >= 0 && index < _rows.size() ? &_rows[index] : nullptr;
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
    return parent.isValid() ? 0 : int(_rows.size());
}

int AppGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_columns.size());
}

QVariant AppGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size() || index.column() >= _columns.size())
        return {};
    const AppGridRow &r = _rows[index.row()];
    if (role == RowLookRole)
        return int(appGridRowLook(r.selected(), r.pinned()));
    const auto it = r.cells.constFind(_columns[index.column()]->field);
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
