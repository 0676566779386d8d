#pragma once
// The table model behind AppGrid: one column per AppGridColumn (in the caller's order, which is
// the logical order; the header keeps the display order) and one row per AppGridRow.
#include <QAbstractTableModel>
#include <QList>
#include <QVector>

#include "_zv_shared/grid/app_grid_cell.h"

namespace korvel {

class AppGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { SortKeyRole = Qt::UserRole + 1, RowLookRole, ValueRole };

    explicit AppGridModel(QObject *parent = nullptr);

    void setColumns(QList<AppGridColumnPtr> columns);
    // Replaces every row in one model reset.
    void setRows(QVector<AppGridRow> rows);
    const QVector<AppGridRow> &rows() const { return _rows; }
    const AppGridRow *row(int index) const;
    const QList<AppGridColumnPtr> &columns() const { return _columns; }
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void watchFlags();
    void flagChanged(AppGridFlag *flag);

    QList<AppGridColumnPtr> _columns;
    QVector<AppGridRow> _rows;
    QHash<AppGridFlag *, int> _rowOfFlag;
    QList<QMetaObject::Connection> _flagConnections;
};

} // namespace korvel
