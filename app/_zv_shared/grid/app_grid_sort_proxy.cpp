/*
 * Sorts AppGrid rows by keys worked out ahead of time. sort() reads each source row's SortKeyRole
 * for the column once and stores either a number or a collation key, then lets the base class sort
 * and frees the keys. lessThan uses those keys only during that call and for that column; in any
 * other case it defers to the base comparison.
 */
#include "_zv_shared/grid/app_grid_sort_proxy.h"

#include "_zv_shared/grid/app_grid_model.h"

namespace korvel {

AppGridSortProxy::AppGridSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(AppGridModel::SortKeyRole);
    // With dynamic sorting off, the order changes only through sort(), which is the only time keys
    // exist.
    setDynamicSortFilter(false);
}

void AppGridSortProxy::sort(int column, Qt::SortOrder order)
{
    QAbstractItemModel *source = sourceModel();
    _keys.clear();
    _keysColumn = column;
    if (source && column >= 0) {
        QCollator collator;
        // Numeric mode orders digit runs by value, so "item2" comes before "item10".
        collator.setNumericMode(true);
        const int n = source->rowCount();
        _keys.resize(size_t(n));
        for (int r = 0; r < n; ++r) {
            const QVariant v = source->index(r, column).data(sortRole());
            Key &k = _keys[size_t(r)];
            const auto type = v.typeId();
            // Only real numeric types count as numbers; a numeric string goes through collation as
            // text.
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
                type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float) {
                k.isNumber = true;
                k.number = v.toDouble();
            } else {
                k.text = collator.sortKey(v.toString());
            }
        }
    }
    QSortFilterProxyModel::sort(column, order);
    _keys.clear();
    _keys.shrink_to_fit();
    _keysColumn = -1;
}

bool AppGridSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Outside a sort, or for a different column or a row beyond the keys, the base comparison on
    // sortRole is used.
    if (_keysColumn != left.column() || size_t(left.row()) >= _keys.size() || size_t(right.row()) >= _keys.size())
        return QSortFilterProxyModel::lessThan(left, right);
    const Key &a = _keys[size_t(left.row())];
    const Key &b = _keys[size_t(right.row())];
    // Numbers sort before texts, so a column that mixes the two still has one order.
    if (a.isNumber != b.isNumber)
        return a.isNumber;
    if (a.isNumber)
        return a.number < b.number;
    return a.text->compare(*b.text) < 0;
}

} // namespace korvel
