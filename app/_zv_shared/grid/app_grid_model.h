#pragma once
// The table model behind AppGrid: one column per AppGridColumn (in the caller's order, which is
// the logical order; the header keeps the display order) and one row per AppGridRow.
#include <QAbstractTableModel>
#include <QList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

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
    // Replaces every row in one model reset with `count` rows made on demand: a row is built by
    // `build` the first time it is asked for (a view paints it, row() reads it) and kept until the
    // next reset, so a long list costs only the rows in sight.
    using RowBuilder = std::function<AppGridRow(int index)>;
    void setRowSource(int count, RowBuilder build);
    // Valid until the next reset.
    const AppGridRow *row(int index) const;
    const QList<AppGridColumnPtr> &columns() const { return _columns; }
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void clearFlagWatch();
    void watchFlags(const AppGridRow &row, int index) const;
    void flagChanged(AppGridFlag *flag);

    QList<AppGridColumnPtr> _columns;
    QVector<AppGridRow> _rows;
    // On-demand rows: the builder, the row count and the rows built so far.
    RowBuilder _build;
    int _sourceCount = 0;
    mutable std::vector<std::unique_ptr<AppGridRow>> _built;
    mutable QHash<AppGridFlag *, int> _rowOfFlag;
    mutable QList<QMetaObject::Connection> _flagConnections;
};

} // namespace korvel
